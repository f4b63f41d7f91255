-- GameMain: the game's entry module. The host calls GameMain.Start() once, then forwards
-- scene loads, the application quit and framework messages.
--
-- The demo's road: log in to the game center by device, show the candy count, buy a potion
-- with candy, show the items that purchase changed, let the card bot play one town of the
-- card mode, then quit (exit code 0, or 1 when a step failed). When the manifest asks for SDK login (`deckhand play --sdk`), the login goes
-- through the SDK and the road buys a candy pack with real money instead.
GameMain = {}

require("CardBot")

local POTION_SHOP_ID = "101" -- PurchaseShop.csv: 体力药水, one potion (item 1001) for 30 candy
local CANDY_PACK = { ProductId = "com.deckhand.candy60", ProductName = "一小袋糖果", BindId = 1 } -- shop entry 1: 60 candy
local PLATFORM_ID = "1" -- the SDK's platform id of this build
local LOGIN_SUCCESS, LOGIN_FAILED = 2, 3 -- PVEServerLoginState

local handlers = {}

-- Framework messages: TrellCallLua(method, args).
function handlers.OriginModeItemCountChange(args)
  local id, count = args:match("^(%-?%d+)|(%-?%d+)$")
  id, count = tonumber(id), tonumber(count)
  GameMain.changes[#GameMain.changes + 1] = { id = id, from = GameMain.items[id] or 0, to = count }
  GameMain.items[id] = count
end

local function Fail(what)
  print("demo: " .. what)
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

-- Buys one unit of a shop entry with candy; true when the service sold it. The items it
-- changed are then in GameMain.changes.
local function BuyWithCandy(shopId)
  local finished, sold = false, false
  GameMain.changes = {}
  Proto.Instance.Login:Call_UserMessage(
    function() finished, sold = true, true end,
    function() finished = true end,
    ProtoPurchase.Id, ProtoPurchase.buyItemFormShop, "buyItemFormShop",
    { { "purchaseID", shopId }, { "amount", "1" }, { "plat", PLATFORM_ID } })
  coroutine.yield(Wait.Until(function() return finished end))
  return sold
end

-- Pays real money for a candy pack through the SDK; true once the order check delivered the
-- candy (the SDK manager checks the order two seconds after the payment, then every ten).
local function BuyCandyPack(account)
  -- The SDK learns the game's role, the account it pays for.
  TesselSDKEngine.Instance:LoginOkKorvane(tostring(account.UId), account.OpenId, "1", "1", "demo")
  local before, result = LoginDataExtension.GetCandyNum(), nil
  local function onPay(code) result = code end
  SDKManager.OnPayCompleteCallBack:Add(onPay)
  SDKManager.Pay(CANDY_PACK)
  coroutine.yield(Wait.Until(function() return result ~= nil end))
  SDKManager.OnPayCompleteCallBack:Remove(onPay)
  if result ~= 0 then return false end
  print("paid for " .. CANDY_PACK.ProductId .. " through the SDK")
  coroutine.yield(Wait.Until(function() return LoginDataExtension.GetCandyNum() > before end))
  return true
end

local function Road()
  -- The game server is the active application profile's base URL.
  Proto.mServerList["Server_game"] = VersionManager.Instance:GetUrl()
  if not LogIn() then return Fail("login failed") end
  local account = Proto.Instance.Login.LoginData
  print(string.format("logged in as %s (uid %d)", account.OpenId, account.UId))
  print(string.format("candy: %d", LoginDataExtension.GetCandyNum()))

  if VersionManager.Instance.vInfo.isSDKLogin then
    if not BuyCandyPack(account) then return Fail("paying for " .. CANDY_PACK.ProductId .. " failed") end
    print(string.format("candy: %d", LoginDataExtension.GetCandyNum()))
    return Application.Quit(0)
  end

  if not BuyWithCandy(POTION_SHOP_ID) then return Fail("buying shop item " .. POTION_SHOP_ID .. " failed") end
  print(string.format("bought shop item %s with candy", POTION_SHOP_ID))
  for _, change in ipairs(GameMain.changes) do
    print(string.format("item %d changed: %d -> %d", change.id, change.from, change.to))
  end
  print(string.format("candy: %d", LoginDataExtension.GetCandyNum()))

  -- The card mode is served beside the game center (the setting "cardBot" false leaves it
  -- out); the bot picks a round up again after a lost connection.
  if not Settings.GetBool("cardBot", true) then return Application.Quit(0) end
  local finished, problem = CardBot.PlayTown(VersionManager.Instance:GetUrl(), account.Session)
  if not finished then return Fail(problem) end
  Application.Quit(0)
end

function GameMain.Start()
  GameMain.started = true
  GameMain.levels = 0
  GameMain.items = {}
  GameMain.changes = {}
  if VersionManager.Instance:GetUrl() == "" then
    print("demo: no game center configured (the active profile's Url is empty)")
  else
    Coroutine.Start(function()
      local ok, problem = pcall(Road)
      if not ok then Fail(tostring(problem)) end  -- a script error ends the game too
    end)
  end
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
