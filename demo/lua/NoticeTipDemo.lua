-- NoticeTipDemo: asks the player through the framework's notice tip and answers it the way a
-- player would, with a press on the chosen button (scripted pointer input). The dialog sounds
-- when it opens and when its button is pressed (its template carries the sound triggers).
NoticeTipDemo = {}

local TIP_TEMPLATE = "Assets/Game/Prefabs/Item/NoticeTip.prefab"
local ANSWER_BUTTON = "ContentRoot/ButtonThree/Button" -- the right-hand button of a two-button tip

local function LoadDialog()
  local loader = AssetBundleManager.Instance:LoadAssetAsync(TIP_TEMPLATE, "GameObject")
  coroutine.yield(loader:Await())
  local template = loader.asset
  loader:Dispose()
  if template == nil then return nil end
  return GameObject.Instantiate(template)
end

-- Shows a two-button tip, presses its right-hand button and waits for the answer; returns the
-- index of the button pressed (1), or nil and the reason.
function NoticeTipDemo.Ask(title, question, no, yes)
  local dialog = LoadDialog()
  if dialog == nil then return nil, "the notice tip " .. TIP_TEMPLATE .. " could not be loaded" end
  local tip = UINoticeTip.Instance
  tip:SetUIGameObject(dialog)
  local answer
  tip:ShowTwoButtonTip(title, question, no, yes,
    function() answer = no end, function() answer = yes end)
  print("notice tip: " .. question)
  coroutine.yield(Wait.Seconds(0.5)) -- the player reads the question
  local button = GameObject.Find(dialog.name .. "/" .. ANSWER_BUTTON)
  Input.ClickPointer(Input.ScreenPointOf(button))
  coroutine.yield(tip:WaitForResponse())
  print(string.format("notice tip answered: %s (button %d) at %.2f s", answer, UINoticeTip.LastClickIndex,
    Time.time))
  return UINoticeTip.LastClickIndex
end
