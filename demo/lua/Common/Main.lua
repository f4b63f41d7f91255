-- Common.Main: loaded by the host before the game starts. Defines the frame callbacks the
-- host forwards every frame.
Common = Common or {}
Common.frames = 0

function Update(deltaTime, unscaledDeltaTime)
  Common.frames = Common.frames + 1
end

function LateUpdate()
end

function FixedUpdate(fixedDeltaTime)
end
