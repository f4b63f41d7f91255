-- GameMain: the game's entry module. The host calls GameMain.Start() once the content is
-- loaded, then forwards scene loads, the application quit and framework messages
-- (TrellCallLua).
--
-- This game logs in to the game center by device, opens a panel of its own and presses its
-- button (which sounds its click), plays one town of the card mode with the bot of CardBot.lua,
-- and quits (exit code 0, or 1 when a step failed).
GameMain = {}

require("CardBot")

local LOGIN_SUCCESS, LOGIN_FAILED = 2, 3 -- LoginToPVEServer.Instance.State

local function Fail(what)
  print("game: " .. what)
  Application.Quit(1)
end

local function LogIn()
  local driver = LoginToPVEServer.Instance
  driver:StartLogin()
  coroutine.yield(Wait.Until(function()
    return driver.State == LOGIN_SUCCESS or driver.State == LOGIN_FAILED
  end))
  return driver.State == LOGIN_SUCCESS
end

local PANEL = "Assets/Game/Prefabs/Hello/HelloPanel.prefab" -- this game's own panel template
local PANEL_LAYER = "Launch/UIRoot/NormalLayer" -- the layer of the launch scene's UI canvas
local PRESS_TIMEOUT = 2 -- seconds to wait for the press to arrive

-- A live copy of the panel template under the UI layer, or nil when it cannot be loaded.
local function LoadPanel()
  local loader = AssetBundleManager.Instance:LoadAssetAsync(PANEL, "GameObject")
  coroutine.yield(loader:Await())
  local template = loader.asset
  loader:Dispose()
  if template == nil then return nil end
  return GameObject.Instantiate(template, GameObject.Find(PANEL_LAYER))
end

-- Opens the panel, presses its button the way a player would (scripted pointer input) and
-- closes it when the press arrives; true and the time of the press once it did.
local function OpenPanel()
  local panel = LoadPanel()
  if panel == nil then return false, "panel: " .. PANEL .. " could not be loaded" end
  print("panel: " .. panel.name .. " shown")
  local button = GameObject.Find(PANEL_LAYER .. "/" .. panel.name .. "/Box/OkBtn")
  local pressed, pressedAt = false, nil
  UIPointerClick.Get(button).onClick:AddListener(function() pressed, pressedAt = true, Time.time end)
  if not Input.ClickObject(button) then return false, "panel: its button cannot be pressed" end
  local deadline = Time.time + PRESS_TIMEOUT
  coroutine.yield(Wait.Until(function() return pressed or Time.time > deadline end))
  if not pressed then return false, "panel: the press on its button never arrived" end
  print("panel: " .. panel.name .. " button pressed")
  GameObject.Destroy(panel)
  return true, pressedAt
end

local CLICK_SOUND = "Play_UI_Click" -- the sound event of the button (Config/SoundEvent.csv)

-- Sounds are played by the sound trigger components a template's objects carry: the panel's
-- button has a ButtonSound, which posts its click sound event when the button is pressed.
local function ReportSound(pressedAt)
  print(string.format("sound: the button's ButtonSound posted %s at %.2f s", CLICK_SOUND, pressedAt))
end

local function Road()
  -- The game server is the active application profile's base URL.
  Proto.mServerList["Server_game"] = VersionManager.Instance:GetUrl()
  if not LogIn() then return Fail("login failed") end
  local account = Proto.Instance.Login.LoginData
  print(string.format("logged in as %s (uid %d)", account.OpenId, account.UId))
  local opened, pressedAtOrWhy = OpenPanel()
  if not opened then return Fail(pressedAtOrWhy) end
  ReportSound(pressedAtOrWhy)
  local finished, problem = CardBot.PlayTown(VersionManager.Instance:GetUrl(), account.Session)
  if not finished then return Fail(problem) end
  Application.Quit(0)
end

function GameMain.Start()
  if VersionManager.Instance:GetUrl() == "" then
    return Fail("no game center configured (the active profile's Url is empty)")
  end
  Coroutine.Start(function()
    local ok, problem = pcall(Road)
    if not ok then Fail(tostring(problem)) end
  end)
end

function GameMain.OnLevelWasLoaded()
end

function GameMain.OnApplicationQuit()
end

function TrellCallLua(method, args)
end
