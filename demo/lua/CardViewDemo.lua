-- CardViewDemo: a card view beside the open id's QR code, showing three presentation effects:
-- the card's skeletal skin plays its attack and returns to its idle, the card dissolves (its
-- graphics get the dissolve material, whose amount its animation raises; the values are
-- printed as it starts and after the effects), and a coin flies from the card into the purse
-- beside it.
CardViewDemo = {}

local TEMPLATE = "Assets/Game/Prefabs/CardView/CardView.prefab"
local PARENT = "Launch/Canvas" -- the loading screen's canvas, with the QR code
local COIN_FLIGHT_SECONDS = 1
local EFFECTS_TIMEOUT = 5 -- seconds (game time) the three effects get to end
local PURSE = { x = -400, y = 740, z = 0 } -- the purse's place in the view (the coin's local position)

local function Load()
  local loader = AssetBundleManager.Instance:LoadAssetAsync(TEMPLATE, "GameObject")
  coroutine.yield(loader:Await())
  local template = loader.asset
  loader:Dispose()
  if template == nil then return nil end
  return GameObject.Instantiate(template, GameObject.Find(PARENT))
end

-- An object of the view by its path inside it.
local function Part(view, path)
  return GameObject.Find(PARENT .. "/" .. view.name .. "/" .. path)
end

local function MaterialText(material)
  if material == nil then return "the default material" end
  return string.format("%s (DISSOLVE %s, _Dissolve %.2f, _Rongjie %.2f)", material.name,
    tostring(material:IsKeywordEnabled("DISSOLVE")), material:GetFloat("_Dissolve"),
    material:GetFloat("_Rongjie"))
end

-- The skin's states come from its skeleton's animation names; the attack plays once.
local function PlaySkin(view, done)
  local skin = CardQSkin.Get(Part(view, "Card/Skin"))
  skin:InitState()
  print(string.format("card view: the skin has %d states", #skin.States))
  skin:ChangeState(CardQSkin.ActionState.Attack, false, function(entry)
    print("card view: the skin played " .. entry.AnimationName)
    done()
  end)
end

local function Dissolve(view, done)
  local card = Part(view, "Card")
  local art = Graphic.Get(Part(view, "Card/Art"))
  print("card view: before the dissolve the card draws with " .. MaterialText(art.material))
  MinionVFXDissolve.Get(card):Play(function()
    print("card view: the dissolve finished")
    done()
  end)
  print("card view: dissolving with " .. MaterialText(art.material))
end

local function FlyCoin(view, done)
  local coin = Part(view, "Coin")
  TweenExtension.DOLocalMove(coin, PURSE, COIN_FLIGHT_SECONDS, function()
    print("card view: the coin landed in the purse")
    done()
  end)
end

-- Shows the view and plays the effects; true once all three have ended, false when the view
-- cannot be loaded or an effect has not ended in time.
function CardViewDemo.Show()
  local view = Load()
  if view == nil then
    print("card view: " .. TEMPLATE .. " could not be loaded")
    return false
  end
  local pending = 3
  local function done() pending = pending - 1 end
  PlaySkin(view, done)
  Dissolve(view, done)
  FlyCoin(view, done)
  local deadline = Time.time + EFFECTS_TIMEOUT
  coroutine.yield(Wait.Until(function() return pending == 0 or Time.time > deadline end))
  if pending > 0 then print(string.format("card view: %d effects did not end in time", pending)) end
  local art = Graphic.Get(Part(view, "Card/Art"))
  print("card view: after the dissolve the card draws with " .. MaterialText(art.material))
  return pending == 0
end
