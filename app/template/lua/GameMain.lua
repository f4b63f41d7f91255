-- GameMain: the game's entry module. The host calls GameMain.Start() once the content is
-- loaded, then forwards scene loads, the application quit and framework messages
-- (TrellCallLua).
--
-- This game logs in to the game center by device, opens a panel, plays a sound, plays one
-- town of the card mode with the bot of CardBot.lua, and quits (exit code 0, or 1 when a step
-- failed).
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

-- The panel manager and the audio manager are reached when this build binds them.
local function OpenPanel()
  if not UIPanelManager then return print("panel: not available in this build") end
  local shown = nil
  UIPanelManager.Instance:Show(UIPanelEnum.ShowMessageResize, function(panel) shown = panel ~= nil end)
  coroutine.yield(Wait.Until(function() return shown ~= nil end))
  print(shown and "panel: ShowMessageResize shown" or "panel: ShowMessageResize could not be loaded")
end

local function PlaySound()
  if not AudioManager then return print("sound: not available in this build") end
  print("sound: ui_click playing id " .. tostring(AudioManager.Instance:PlaySound("ui_click")))
end

local function Road()
  -- The game server is the active application profile's base URL.
  Proto.mServerList["Server_game"] = VersionManager.Instance:GetUrl()
  if not LogIn() then return Fail("login failed") end
  local account = Proto.Instance.Login.LoginData
  print(string.format("logged in as %s (uid %d)", account.OpenId, account.UId))
  OpenPanel()
  PlaySound()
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
