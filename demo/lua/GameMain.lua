-- GameMain: the game's entry module. The host calls GameMain.Start() once, then forwards
-- scene loads, the application quit and framework messages.
GameMain = {}

local handlers = {}

-- Framework messages: TrellCallLua(method, args).
function handlers.OriginModeItemCountChange(args)
  local id, count = args:match("^(%-?%d+)|(%-?%d+)$")
  GameMain.items[tonumber(id)] = tonumber(count)
end

function GameMain.Start()
  GameMain.started = true
  GameMain.levels = 0
  GameMain.items = {}
end

function GameMain.OnLevelWasLoaded()
  GameMain.levels = GameMain.levels + 1
end

function GameMain.OnApplicationQuit()
  GameMain.quitting = true
end

function TrellCallLua(method, args)
  local handler = handlers[method]
  if handler then handler(args) end
end
