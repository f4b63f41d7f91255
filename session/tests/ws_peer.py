#!/usr/bin/env python3
"""An independent card-mode peer for the session tests (python3-websockets).

Serves one connection on 127.0.0.1 (the port is printed as "PORT <n>"), checks the bytes of
the first frame it receives against the frame of message 1001 carrying 01 02 03 04 05, then
sends a text message, a frame with id 0xFFFF and a frame too short to hold an id, and waits
for the client to close.
"""
import asyncio
import sys

try:
    import websockets
except ImportError:
    print("python3-websockets is not installed (apt-get install python3-websockets)", flush=True)
    sys.exit(2)

EXPECTED = bytes([0, 0, 0, 12, 0, 0, 0, 0, 0x03, 0xE9, 0, 1, 2, 3, 4, 5])
ID_FFFF = bytes([0, 0, 0, 10, 0, 0, 0, 0, 0xFF, 0xFF, 0]) + b"hey"
SHORT = bytes([0, 0, 0, 9, 0])


async def session(ws, *_):
    first = await ws.recv()
    if first != EXPECTED:
        await ws.send("bad frame: " + (first.hex() if isinstance(first, bytes) else first))
        await ws.close(1008, "bad frame")
        return
    await ws.send("frame ok")
    await ws.send(ID_FFFF)
    await ws.send(SHORT)
    try:
        await ws.recv()
    except websockets.ConnectionClosed:
        pass
    done.set_result(None)


async def main():
    global done
    done = asyncio.get_running_loop().create_future()
    async with websockets.serve(session, "127.0.0.1", 0) as server:
        port = server.sockets[0].getsockname()[1]
        print(f"PORT {port}", flush=True)
        await asyncio.wait_for(done, timeout=60)


asyncio.run(main())
