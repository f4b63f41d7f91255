#!/usr/bin/env python3
"""A card-mode client in Python: speaks the frame layout over a WebSocket and plays one round.

Usage: card_client.py URL TOKEN MESSAGE_IDS_CSV
Logs in with a game-center session, checks ping/pong, starts a run, plays the highest card
each turn until the round ends and checks that the server's scores add up. Exit status 0 on
success; a message on stderr otherwise.
"""
import asyncio
import csv
import struct
import sys

import websockets


def varint(value):
    value &= (1 << 64) - 1
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def field(number, wire_type, body):
    return varint(number << 3 | wire_type) + body


def read_varint(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        if not byte & 0x80:
            return value, at
        shift += 7


def decode(data):
    """Fields by number: ints for varints, bytes for length-delimited values."""
    fields, at = {}, 0
    while at < len(data):
        key, at = read_varint(data, at)
        number, wire_type = key >> 3, key & 7
        if wire_type == 0:
            value, at = read_varint(data, at)
        elif wire_type == 2:
            length, at = read_varint(data, at)
            value, at = data[at:at + length], at + length
        else:
            raise ValueError(f"unexpected wire type {wire_type}")
        fields.setdefault(number, []).append(value)
    return fields


def first(fields, number, default=0):
    return fields.get(number, [default])[-1]


def frame(message_id, payload=b""):
    return struct.pack(">IIHB", len(payload) + 7, 0, message_id, 0) + payload


def unframe(message):
    length, _, message_id, _ = struct.unpack(">IIHB", message[:11])
    assert length == len(message) - 4, "length field disagrees with the message"
    return message_id, message[11:]


class Client:
    def __init__(self, ws, ids):
        self.ws, self.ids = ws, ids
        self.names = {v: k for k, v in ids.items()}

    async def send(self, name, payload=b""):
        await self.ws.send(frame(self.ids[name], payload))

    async def until(self, name):
        while True:
            message = await asyncio.wait_for(self.ws.recv(), 5)
            message_id, payload = unframe(message)
            if self.names.get(message_id) == name:
                return decode(payload)


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


async def play(url, token, ids):
    async with websockets.connect(url) as ws:
        client = Client(ws, ids)
        await client.send("common.ping")
        if first(await client.until("common.pong"), 1) <= 0:
            fail("pong without a tick")
        await client.send("quorvo.req_login", field(1, 2, varint(len(token)) + token.encode()))
        if first(await client.until("quorvo.rsp_login"), 1) != 0:
            fail("login refused")
        user = await client.until("quorvo.rsp_user_data")
        if first(user, 3) != 5:
            fail(f"strength {first(user, 3)}, expected 5")
        await client.send("quorvo.req_startgame")
        if first(await client.until("quorvo.rsp_startgame"), 1) != 0:
            fail("start refused")
        deal = await client.until("quorvo.ntf_dealpokers")
        hand = [decode(card) for card in deal.get(2, [])]
        if len(hand) != 8:
            fail(f"dealt {len(hand)} cards")
        total = 0
        while True:
            best = max(hand, key=lambda card: first(card, 4))
            hand.remove(best)
            pokers = varint(first(best, 1))
            await client.send("quorvo.req_playerdealpokers", field(1, 2, varint(len(pokers)) + pokers))
            answer = await client.until("quorvo.rsp_playerdealpokers")
            if first(answer, 1) != 0:
                fail(f"play refused: {first(answer, 1)}")
            scores = [decode(s) for s in answer.get(3, [])]
            total += sum(first(s, 1) for s in scores) * first(scores[0], 3)
            if first(answer, 5) != total:
                fail(f"curscore {first(answer, 5)}, expected {total}")
            if first(answer, 4) == 0:
                break
            drawn = await client.until("quorvo.ntf_dealpokers")
            hand += [decode(card) for card in drawn.get(2, [])]
        result = await client.until("quorvo.ntf_quorvoresult")
        if first(result, 1) != 0 or first(decode(first(result, 3, b"")), 1) != total:
            fail("single high cards should lose the first round with their score")


def main():
    url, token, ids_file = sys.argv[1:4]
    with open(ids_file, newline="") as f:
        ids = {row["message"]: int(row["id"]) for row in csv.DictReader(f)}
    asyncio.run(play(url, token, ids))
    print("card client: round played")


if __name__ == "__main__":
    main()
