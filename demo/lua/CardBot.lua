-- CardBot: plays one town (three rounds) of the card mode on its WebSocket session. It logs
-- in with the game-center session, starts a run (or picks up the one the account rests in),
-- plays the best-scoring cards of its hand, discards towards a better hand when a play would
-- fall short, and reconnects once when the connection is lost (the server deals the hand
-- again on login).
CardBot = {}

local pb = require("pb")

local RANKS = 13
local MAX_PLAYED = 5
local RECONNECTS = 1
local RETRIED_OPENS = 3
local ROUNDS = 3 -- per town
-- Base chips and multiplier of each hand type, by `cardtype`.
local HAND_TABLE = {
  { 5, 1 }, { 10, 2 }, { 20, 2 }, { 30, 3 }, { 30, 4 }, { 35, 4 },
  { 40, 4 }, { 60, 7 }, { 100, 8 }, { 120, 12 }, { 140, 14 }, { 160, 16 },
}
local HIGH_CARD, PAIR, TWO_PAIR, THREE, STRAIGHT, FLUSH, FULL_HOUSE, FOUR, STRAIGHT_FLUSH,
  FIVE, FLUSH_HOUSE, FLUSH_FIVE = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12

-- Cards ------------------------------------------------------------------------------------

local function CardOf(id)
  return { id = id, suit = (id - 1) // RANKS + 1, rank = (id - 1) % RANKS + 2 }
end

local function Chips(card)
  if card.rank == 14 then return 11 end
  return math.min(card.rank, 10)
end

local function RankCounts(cards)
  local counts = {}
  for _, card in ipairs(cards) do counts[card.rank] = (counts[card.rank] or 0) + 1 end
  return counts
end

local function GroupSizes(counts)
  local sizes = {}
  for _, n in pairs(counts) do sizes[#sizes + 1] = n end
  table.sort(sizes, function(a, b) return a > b end)
  return sizes[1] or 0, sizes[2] or 0
end

local function IsFlush(cards)
  if #cards ~= MAX_PLAYED then return false end
  for _, card in ipairs(cards) do
    if card.suit ~= cards[1].suit then return false end
  end
  return true
end

local function IsStraight(cards)
  if #cards ~= MAX_PLAYED then return false end
  local ranks = {}
  for i, card in ipairs(cards) do ranks[i] = card.rank end
  table.sort(ranks)
  for i = 2, #ranks do
    if ranks[i] == ranks[i - 1] then return false end
  end
  local wheel = ranks[1] == 2 and ranks[2] == 3 and ranks[3] == 4 and ranks[4] == 5 and ranks[5] == 14
  return wheel or ranks[5] - ranks[1] == 4
end

-- The hand type of 1 to 5 played cards, by the server's rules.
local function Classify(cards)
  local counts = RankCounts(cards)
  local largest, second = GroupSizes(counts)
  local flush, straight = IsFlush(cards), IsStraight(cards)
  if largest == 5 then return flush and FLUSH_FIVE or FIVE end
  if largest == 3 and second == 2 then return flush and FLUSH_HOUSE or FULL_HOUSE end
  if straight and flush then return STRAIGHT_FLUSH end
  if largest == 4 then return FOUR end
  if flush then return FLUSH end
  if straight then return STRAIGHT end
  if largest == 3 then return THREE end
  if largest == 2 and second == 2 then return TWO_PAIR end
  if largest == 2 then return PAIR end
  return HIGH_CARD
end

local USES_ALL = { [STRAIGHT] = true, [FLUSH] = true, [FULL_HOUSE] = true, [STRAIGHT_FLUSH] = true,
  [FIVE] = true, [FLUSH_HOUSE] = true, [FLUSH_FIVE] = true }

-- The cards that make the hand: all of them, the groups, or the highest card.
local function ScoringCards(cards, type)
  if USES_ALL[type] then return cards end
  if type == HIGH_CARD then
    local best = cards[1]
    for _, card in ipairs(cards) do
      if card.rank > best.rank then best = card end
    end
    return { best }
  end
  local minGroup = type == FOUR and 4 or type == THREE and 3 or 2
  local counts, scoring = RankCounts(cards), {}
  for _, card in ipairs(cards) do
    if counts[card.rank] >= minGroup then scoring[#scoring + 1] = card end
  end
  return scoring
end

-- (hand type, score) of played cards: (base chips + scoring cards' chips) × multiplier.
function CardBot.Score(cards)
  local type = Classify(cards)
  local chips, mult = HAND_TABLE[type][1], HAND_TABLE[type][2]
  for _, card in ipairs(ScoringCards(cards, type)) do chips = chips + Chips(card) end
  return type, chips * mult
end

-- Every subset of 1 to 5 cards of the hand.
local function EachPlay(hand, visit)
  local picked = {}
  local function walk(start)
    if #picked > 0 then visit(picked) end
    if #picked == MAX_PLAYED then return end
    for i = start, #hand do
      picked[#picked + 1] = hand[i]
      walk(i + 1)
      picked[#picked] = nil
    end
  end
  walk(1)
end

-- The best-scoring play of the hand; of equal scores the one with the most cards, which
-- cycles more of the hand.
function CardBot.BestPlay(hand)
  local best
  EachPlay(hand, function(cards)
    local type, score = CardBot.Score(cards)
    if not best or score > best.score or (score == best.score and #cards > #best.cards) then
      best = { cards = { table.unpack(cards) }, type = type, score = score }
    end
  end)
  return best
end

local SAMPLES = 24 -- draws tried per candidate discard

-- Candidate discards: the cards off each suit that holds three or more (towards a flush),
-- the cards outside the rank groups, and the cards outside the best play; the lowest first,
-- at most five.
local function Candidates(hand, best)
  local bySuit, counts, inBest = {}, RankCounts(hand), {}
  for _, card in ipairs(hand) do bySuit[card.suit] = (bySuit[card.suit] or 0) + 1 end
  for _, card in ipairs(best.cards) do inBest[card.id] = true end
  local rules = {
    function(card) return not inBest[card.id] end,
    function(card) return counts[card.rank] < 2 end,
  }
  for suit, n in pairs(bySuit) do
    if n >= 3 then rules[#rules + 1] = function(card) return card.suit ~= suit end end
  end
  local candidates = {}
  for _, throws in ipairs(rules) do
    local out = {}
    for _, card in ipairs(hand) do
      if throws(card) then out[#out + 1] = card end
    end
    table.sort(out, function(a, b) return a.rank < b.rank end)
    while #out > MAX_PLAYED do table.remove(out) end
    if #out > 0 then candidates[#candidates + 1] = out end
  end
  return candidates
end

-- A small generator seeded from the hand, so the same hand always makes the same choice.
local function Generator(hand)
  local state = 0
  for _, card in ipairs(hand) do state = state * 53 + card.id end
  return function(n)
    state = state * 6364136223846793005 + 1442695040888963407  -- wraps at 64 bits
    return (state >> 33) % n + 1
  end
end

-- The mean best score after throwing `out` away and drawing as many from the unseen cards.
local function ExpectedAfter(hand, out, unseen)
  local random, thrown = Generator(hand), {}
  for _, card in ipairs(out) do thrown[card.id] = true end
  local total = 0
  for _ = 1, SAMPLES do
    local cards, pool = {}, { table.unpack(unseen) }
    for _, card in ipairs(hand) do
      if not thrown[card.id] then cards[#cards + 1] = card end
    end
    for _ = 1, math.min(#out, #pool) do
      cards[#cards + 1] = table.remove(pool, random(#pool))
    end
    total = total + CardBot.BestPlay(cards).score
  end
  return total / SAMPLES
end

-- The cards to throw away when the best play falls short of an even share of what the round
-- still needs and a discard promises a better hand; nil to play.
function CardBot.Discards(hand, best, needed, playsLeft, discardsLeft)
  if discardsLeft <= 0 or best.score * playsLeft >= needed then return nil end
  local inHand, unseen = {}, {}
  for _, card in ipairs(hand) do inHand[card.id] = true end
  for id = 1, 4 * RANKS do
    if not inHand[id] then unseen[#unseen + 1] = CardOf(id) end
  end
  local chosen, value = nil, best.score
  for _, out in ipairs(Candidates(hand, best)) do
    local expected = ExpectedAfter(hand, out, unseen)
    if expected > value then chosen, value = out, expected end
  end
  return chosen
end

-- The session ------------------------------------------------------------------------------

local function LoadText(address)
  local loader = AssetBundleManager.Instance:LoadAssetAsync(address, "TextAsset")
  coroutine.yield(Wait.Until(function() return loader.isDone end))
  local text = loader.asset and loader.asset.text
  loader:Dispose()
  return text
end

-- Message ids by name and names by id, from the content's one table.
local function ReadIds(csv)
  local ids, names = {}, {}
  for id, name in csv:gmatch("(%d+),([%w_%.]+)") do
    ids[name], names[tonumber(id)] = tonumber(id), name
  end
  return ids, names
end

-- Loads the schema and the message ids from the config bundle; nil, problem on failure.
local function LoadProtocol()
  for _, file in ipairs({ "common.proto", "quorvo.proto" }) do
    local text = LoadText("/CardMode/" .. file)
    if not text then return nil, "no " .. file .. " in the content" end
    local ok, problem = pb.loadproto(text, file)
    if not ok then return nil, file .. ": " .. tostring(problem) end
  end
  local csv = LoadText("/CardMode/message_ids.csv")
  if not csv then return nil, "no message ids in the content" end
  return ReadIds(csv)
end

-- The card-mode address on the game center's host: ws(s)://host:port/cardmode.
function CardBot.Address(gameCenterUrl)
  local scheme, host = gameCenterUrl:match("^(https?)://([^/]+)")
  if not scheme then return nil end
  return (scheme == "https" and "wss" or "ws") .. "://" .. host .. "/cardmode"
end

local Bot = {}
Bot.__index = Bot

function Bot:Send(name, message)
  self.net:SendMessage(self.ids[name], pb.encode(name, message or {}))
end

-- Callbacks only mark the session's end or loss: the socket is closed and opened again from
-- the bot's coroutine, never from inside one of its own handlers.
function Bot:Finish(ok, problem)
  self.done, self.ok, self.problem = true, ok, problem
end

function Bot:Hand()
  local cards = {}
  for _, card in pairs(self.hand) do cards[#cards + 1] = card end
  table.sort(cards, function(a, b) return a.id < b.id end)
  return cards
end

local function Ids(cards)
  local ids = {}
  for i, card in ipairs(cards) do ids[i] = card.id end
  return ids
end

-- Acts when the hand is complete and nothing is awaited: a discard or a play.
function Bot:Think()
  if self.done or self.lost or self.waiting or self.starting or not self.playing then return end
  local hand = self:Hand()
  if #hand == 0 then return end
  local best = CardBot.BestPlay(hand)
  local needed = self.target - self.score
  local out = CardBot.Discards(hand, best, needed, self.playsLeft, self.discardsLeft)
  if out then
    self.waiting = true
    return self:Send("quorvo.req_playerabandonpokers", { pokers = Ids(out) })
  end
  self.waiting = true
  self:Send("quorvo.req_playerdealpokers", { pokers = Ids(best.cards) })
end

function Bot:Connect()
  self.hand, self.playing, self.waiting, self.starting, self.loggedIn = {}, false, false, true, false
  self.net:Connecting(self.address)
end

-- The connection is gone: a session that was logged in is taken up again once; a connection
-- that never opened is tried again a few times.
function Bot:Lost()
  if self.done or self.lost then return end
  if not self.loggedIn then
    self.failedOpens = self.failedOpens + 1
    if self.failedOpens > RETRIED_OPENS then return self:Finish(false, "card mode: cannot connect to " .. self.address) end
    print("card mode: cannot connect, trying again")
  else
    if self.reconnects >= RECONNECTS then return self:Finish(false, "card mode: connection lost") end
    self.reconnects = self.reconnects + 1
    print("card mode: connection lost, reconnecting")
  end
  self.lost, self.playing = true, false
end

local on = {}

function on.rsp_login(bot, msg)
  if msg.result ~= "SUCCESS" then return bot:Finish(false, "card mode: login failed (" .. tostring(msg.result) .. ")") end
  bot.loggedIn = true
  print(bot.reconnects == 0 and "card mode: logged in" or "card mode: logged in again")
  bot:Start(false)
end

function Bot:Start(isNext)
  self.starting = true
  self:Send("quorvo.req_startgame", { isnext = isNext })
end

-- A new run; or the account's run goes on: the round in play (its hand came with the login)
-- or the round after the one it won.
function on.rsp_startgame(bot, msg)
  bot.starting = false
  if msg.result == "SUCCESS" then return end
  if msg.result ~= "BattleStageIllegal" then
    return bot:Finish(false, "card mode: cannot start a run (" .. tostring(msg.result) .. ")")
  end
  if bot.playing then return bot:Think() end
  if bot.played and bot.score >= bot.target then  -- won before the connection was lost
    bot:RoundWon()
    if bot.round == ROUNDS then return bot:TownFinished(bot.town, bot.passStars[bot.town] or 0) end
  end
  bot:Start(true)
end

function on.qvTownLevelInfo(bot, msg)
  local current = msg.rounds[#msg.rounds]
  bot.town, bot.round, bot.target = msg.round, #msg.rounds, current.achievescore
  local out = current.outdatas and current.outdatas[1]
  bot.score = out and out.getscore or 0
  bot.playsLeft = out and out.leftDealNum or 4
  bot.discardsLeft = out and out.leftAbandonNum or 3
  local shown = bot.town * 10 + bot.round
  if bot.shown ~= shown then
    if bot.shown == nil or bot.shown // 10 ~= bot.town then print("card mode: town " .. bot.town) end
    bot.shown = shown
    print(string.format("card mode: round %d target %d", bot.round, bot.target))
  else
    print(string.format("card mode: resuming round %d at %d", bot.round, bot.score))
  end
end

function on.ntf_dealpokers(bot, msg)
  if msg.isBegin then bot.hand, bot.playing = {}, true end
  for _, poker in ipairs(msg.pokers) do bot.hand[poker.pokerid] = CardOf(poker.pokerid) end
  bot.waiting = false
  bot:Think()
end

function on.rsp_playerdealpokers(bot, msg)
  if msg.result ~= "SUCCESS" then return bot:Finish(false, "card mode: play refused (" .. tostring(msg.result) .. ")") end
  for _, id in ipairs(msg.outpokers) do bot.hand[id] = nil end
  local type = msg.scores[1] and pb.enum("quorvo.cardtype", msg.scores[1].reasontype) or "?"
  print(string.format("played %s for %d (total %d)", type, msg.curscore - bot.score, msg.curscore))
  bot.score, bot.playsLeft, bot.played = msg.curscore, msg.leftdealnum, true
end

function on.rsp_playerabandonpokers(bot, msg)
  if msg.result ~= "SUCCESS" then return bot:Finish(false, "card mode: discard refused (" .. tostring(msg.result) .. ")") end
  for _, id in ipairs(msg.outpokers) do bot.hand[id] = nil end
  bot.discardsLeft = msg.leftabandonnum
  print(string.format("discarded %d cards", #msg.outpokers))
end

function Bot:RoundWon()
  if self.announced == self.shown then return end
  self.announced = self.shown
  print(string.format("round %d won with %d", self.round, self.score))
end

function Bot:TownFinished(town, stars)
  print(string.format("town %d finished: %d stars", town, stars))
  self:Finish(true)
end

function on.passTownInfos(bot, msg)
  bot.passStars = msg.passstars
end

function on.ntf_quorvoresult(bot, msg)
  bot.playing = false
  if not msg.iswin then
    print(string.format("round %d lost with %d", bot.round, bot.score))
    return bot:Finish(false, string.format("card mode: round %d of town %d lost", bot.round, bot.town))
  end
  bot:RoundWon()
  if bot.round < ROUNDS then bot:Start(true) end
end

function on.syncSpaceActions(bot, msg)
  for _, action in ipairs(msg.actions) do
    local passed = action.opgamelegal
    if passed then
      bot:TownFinished(passed.round, passed.passStar)
    end
  end
end

function Bot:Receive(id, bytes)
  if self.lost then return end  -- the rest of a lost connection's messages
  local name = self.names[id]
  local handler = name and on[name:match("^quorvo%.(.+)$")]
  if not handler then return end
  local msg, problem = pb.decode(name, bytes)
  if not msg then return self:Finish(false, "card mode: " .. tostring(problem)) end
  handler(self, msg)
end

-- Plays one town on the card-mode session next to the game center at `gameCenterUrl`; true,
-- or false and what went wrong. Runs inside a coroutine.
function CardBot.PlayTown(gameCenterUrl, session)
  local ids, names = LoadProtocol()
  if not ids then return false, "card mode: " .. names end
  local address = CardBot.Address(gameCenterUrl)
  if not address then return false, "card mode: no host in " .. gameCenterUrl end
  local bot = setmetatable({ ids = ids, names = names, address = address, session = session,
    net = NetWork.New(), reconnects = 0, failedOpens = 0, score = 0, passStars = {} }, Bot)
  bot.net.OnConnect = function() bot:Send("quorvo.req_login", { token = bot.session }) end
  bot.net.ReceiveMsgHandle = function(id, bytes) bot:Receive(id, bytes) end
  bot.net.OnClosed = function() bot:Lost() end
  bot:Connect()
  while true do
    coroutine.yield(Wait.Until(function() return bot.done or bot.lost end))
    if bot.done then break end
    bot.lost = false
    bot.net:ClearEvent()
    bot:Connect()
  end
  bot.net.OnClosed = nil
  bot.net:ClearEvent()
  return bot.ok, bot.problem
end
