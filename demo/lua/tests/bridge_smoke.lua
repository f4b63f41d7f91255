-- Run with: deckhand lua demo/lua/tests/bridge_smoke.lua --fast
-- Exercises the bound API and the coroutine runner; quits with 0 when every check holds.
local pb = require("pb")
local json = require("rapidjson")

local name = ...
assert(name == nil or type(name) == "string")

assert(LuaZip.Decode(LuaZip.Encode("deckhand")) == "deckhand")
assert(json.decode(json.encode({ a = { 1, 2 }, b = json.null })).b == json.null)

assert(pb.loadproto([[
  syntax = "proto3";
  package smoke;
  message Hello { string who = 1; repeated int32 n = 2; }
]], "smoke.proto"))
local hello = pb.decode("smoke.Hello", pb.encode("smoke.Hello", { who = "lua", n = { 1, 2 } }))
assert(hello.who == "lua" and hello.n[2] == 2)

local start = Time.frameCount
coroutine.yield()
assert(Time.frameCount == start + 1)
coroutine.yield(0.25)
coroutine.yield(Wait.Until(function() return Time.frameCount >= start + 30 end))

local go = GameObject.New("Smoke")
GameObject.Destroy(go)
coroutine.yield()
assert(EngineObjectExtention.IsNull(go))

print("bridge smoke ok after " .. (Time.frameCount - start) .. " frames")
Application.Quit(0)
