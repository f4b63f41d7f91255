-- GameMain: the game's entry module. The host calls GameMain.Start() once, then forwards
-- scene loads, the application quit and framework messages.
--
-- The demo's road: log in to the game center by device, show the candy count, buy a potion
-- with candy, show the items that purchase changed, let the card bot play one town of the
-- card mode, then quit (exit code 0, or 1 when a step failed). When the manifest asks for SDK login (`deckhand play --sdk`), the login goes
-- through the SDK and the road buys a candy pack with real money instead, then asks for more
-- potions than its candy buys: the buy dialog offers the smallest covering pack, the bot
-- presses its pay button, and the potions are bought once the paid candy has arrived.
GameMain = {}

require("CardBot")
local rapidjson = require("rapidjson")
require("NoticeTipDemo")

local POTION_SHOP_ID = 101 -- PurchaseShop.csv: 体力药水, one potion (item 1001) for 30 candy
local POTION_ITEM_ID = 1001 -- GameItem.csv: its ItemId names the shop entry
local POTION_CANDY_PRICE = 30
local PAY_ATTEMPTS = 30 -- one a second while the SDK manager refuses to pay
local BUY_DIALOG = "ShowMessagePvPBuy"
local BUY_DIALOG_PAY_BUTTON = "Launch/UIRoot/ClassicLayer/ShowMessagePvPBuy/Anchor/Btn/CancelBtn"
local CANDY_PACK = { ProductId = "com.deckhand.candy60", ProductName = "一小袋糖果", BindId = 1 } -- shop entry 1: 60 candy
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

local function PrintChanges()
  for _, change in ipairs(GameMain.changes) do
    print(string.format("item %d changed: %d -> %d", change.id, change.from, change.to))
  end
end

-- Buys one unit of the item's shop entry with candy; true when the service sold it. The items
-- it changed are then in GameMain.changes.
local function BuyWithCandy(gameItemId)
  local result
  GameMain.changes = {}
  PurchaseManager.PurchaseByCandy_PVP(gameItemId, 1, function(ret) result = ret end)
  coroutine.yield(Wait.Until(function() return result ~= nil end))
  return result == 0
end

-- Asks for more of an item than the candy buys: the buy dialog offers a candy pack, the bot
-- presses its pay button, the SDK pays, the order check brings the candy and the dialog buys
-- the item. True once the item was bought.
local function BuyBeyondCandy(gameItemId, amount)
  local result, paidFor
  local function onPay(code, json)
    local ok, order = pcall(rapidjson.decode, json)
    if code == 0 and ok and type(order) == "table" then paidFor = order.product_id end
  end
  TesselSDKEngine.OnPayComplete:Add(onPay)
  GameMain.changes = {}
  PurchaseManager.OpenAutoBuyView(gameItemId, amount, function(ret) result = ret end)
  coroutine.yield(Wait.Until(function() return GameObject.Find(BUY_DIALOG) ~= nil end))
  print(string.format("buy dialog: %d x item %d, candy %d", amount, gameItemId, LoginDataExtension.GetCandyNum()))
  coroutine.yield(0.5) -- the bot reads the dialog before it presses
  local button = GameObject.Find(BUY_DIALOG_PAY_BUTTON)
  if not button or not Input.ClickObject(button) then
    TesselSDKEngine.OnPayComplete:Remove(onPay)
    return false
  end
  coroutine.yield(Wait.Until(function() return result ~= nil or GameObject.Find(BUY_DIALOG) == nil end))
  TesselSDKEngine.OnPayComplete:Remove(onPay)
  if paidFor then print("buy dialog: paid for " .. paidFor .. " through the SDK") end
  return result == 0
end

-- Starts a payment; the SDK manager refuses one while an order paid earlier (perhaps by a run
-- that ended before its check) is not confirmed yet, so the bot tries again each second. True
-- once the payment started.
local function StartPayment(payData)
  for _ = 1, PAY_ATTEMPTS do
    SDKManager.Pay(payData)
    if SDKManager.isPaying then return true end
    coroutine.yield(1)
  end
  return false
end

-- Pays real money for a candy pack through the SDK; true once the order check delivered the
-- candy (the SDK manager checks the order two seconds after the payment, then every ten).
local function BuyCandyPack(account)
  -- The SDK learns the game's role, the account it pays for.
  TesselSDKEngine.Instance:LoginOkKorvane(tostring(account.UId), account.OpenId, "1", "1", "demo")
  local result
  local function onPay(code) result = code end
  SDKManager.OnPayCompleteCallBack:Add(onPay)
  if not StartPayment(CANDY_PACK) then
    SDKManager.OnPayCompleteCallBack:Remove(onPay)
    return false
  end
  local before = LoginDataExtension.GetCandyNum()
  coroutine.yield(Wait.Until(function() return result ~= nil end))
  SDKManager.OnPayCompleteCallBack:Remove(onPay)
  if result ~= 0 then return false end
  print("paid for " .. CANDY_PACK.ProductId .. " through the SDK")
  coroutine.yield(Wait.Until(function() return LoginDataExtension.GetCandyNum() > before end))
  return true
end

-- The player's open id as a QR code in the corner of the screen.
local function ShowOpenIdQR(openId)
  local holder = GameObject.Find("Launch/Canvas/OpenId")
  if not holder then return end
  local qr = CreateQR.Get(holder)
  if qr:GenerateQRCode(openId) and qr.m_QRCode then qr.m_QRCode:SetActive(true) end
end

local function Road()
  -- The game server is the active application profile's base URL.
  Proto.mServerList["Server_game"] = VersionManager.Instance:GetUrl()
  if not LogIn() then return Fail("login failed") end
  local account = Proto.Instance.Login.LoginData
  print(string.format("logged in as %s (uid %d)", account.OpenId, account.UId))
  CommFunc.Instance:SetCrashReportUserId(tostring(account.UId)) -- crash reports name the player
  ShowOpenIdQR(account.OpenId)
  -- A card view beside the QR code plays its skin, its dissolve and a flying coin.
  require("CardViewDemo")
  if not CardViewDemo.Show() then return Fail("the card view could not be shown") end
  print(string.format("candy: %d", LoginDataExtension.GetCandyNum()))

  if VersionManager.Instance.vInfo.isSDKLogin then
    if not BuyCandyPack(account) then return Fail("paying for " .. CANDY_PACK.ProductId .. " failed") end
    local candy = LoginDataExtension.GetCandyNum()
    print(string.format("candy: %d", candy))
    local potions = candy // POTION_CANDY_PRICE + 1 -- one more than the candy buys
    if not BuyBeyondCandy(POTION_ITEM_ID, potions) then
      return Fail("buying " .. potions .. " potions through the buy dialog failed")
    end
    print(string.format("bought %d x shop item %d after the top-up", potions, POTION_SHOP_ID))
    PrintChanges()
    print(string.format("candy: %d", LoginDataExtension.GetCandyNum()))
    return Application.Quit(0)
  end

  if not BuyWithCandy(POTION_ITEM_ID) then return Fail("buying shop item " .. POTION_SHOP_ID .. " failed") end
  print(string.format("bought shop item %d with candy", POTION_SHOP_ID))
  PrintChanges()
  print(string.format("candy: %d", LoginDataExtension.GetCandyNum()))

  -- The player is asked through the notice tip, and answers it with a press.
  local answered, why = NoticeTipDemo.Ask("提示", "Play a town of the card mode?", "Later", "Play")
  if not answered then return Fail(why) end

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
