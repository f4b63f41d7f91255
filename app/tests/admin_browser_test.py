#!/usr/bin/python3
"""The admin page of `deckhand serve` in a real browser: Debian's chromium, headless, driven
through its DevTools protocol. After a `deckhand play` the page must load without console
errors and show what the game-center database holds; a grant from the page must change the
account and show after a reload; requests without the admin token must be refused.

usage: admin_browser_test.py DECKHAND [--screenshot FILE.png]
"""
import asyncio
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

import websockets

TOKEN = "browser-test-token-5c1d"
TIMEOUT = 30  # seconds for any one step


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def run_play(deckhand, work, env, *extra):
    play = subprocess.run(
        [deckhand, "play", "--fast", "--seconds", "20", "--audio", "none",
         "--out", os.path.join(work, "content"), "--key", os.path.join(work, "key.pem"), *extra],
        env=env, capture_output=True, text=True, timeout=120)
    check(play.returncode == 0, "deckhand play failed:\n" + play.stdout[-3000:] + play.stderr[-3000:])


def start_serve(deckhand, work, env):
    content = os.path.join(work, "content")
    serve = subprocess.Popen(
        [deckhand, "serve", "--root", os.path.join(content, "ServerData"),
         "--gamecenter-db", os.path.join(content, "gamecenter.sqlite3"),
         "--crash-reports", os.path.join(work, "crashes"), "--port", "0",
         "--set", "adminToken=" + TOKEN],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in serve.stdout:
        found = re.match(r"admin page on (http://\S+)", line)
        if found:
            return serve, found.group(1)
    raise Failure("deckhand serve printed no admin address")


def post(url, body, headers):
    request = urllib.request.Request(url, data=json.dumps(body).encode(), method="POST",
                                     headers=dict({"Content-Type": "application/json"}, **headers))
    try:
        with urllib.request.urlopen(request, timeout=TIMEOUT) as answer:
            return answer.status, json.load(answer)
    except urllib.error.HTTPError as error:
        return error.code, json.load(error)


def start_chromium(work):
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--no-default-browser-check", "--disable-extensions", "--disable-sync",
         "--disable-background-networking", "--disable-component-update",
         "--remote-debugging-port=0", "--user-data-dir=" + os.path.join(work, "profile"),
         "--window-size=1280,900", "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in browser.stderr:
        found = re.search(r"DevTools listening on ws://([^/]+)/", line)
        if found:
            return browser, found.group(1)
    raise Failure("chromium did not start its DevTools endpoint")


class Page:
    """One browser tab over the DevTools protocol; collects console errors and exceptions."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.errors = []

    async def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        await self.socket.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(await asyncio.wait_for(self.socket.recv(), TIMEOUT))
            if message.get("id") == mine:
                if "error" in message:
                    raise Failure(method + ": " + json.dumps(message["error"]))
                return message.get("result", {})
            self.note(message)

    def note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append("console: " + json.dumps(params.get("args")))
        elif method == "Runtime.exceptionThrown":
            self.errors.append("exception: " + json.dumps(params.get("exceptionDetails")))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            self.errors.append("log: " + params["entry"].get("text", ""))

    async def evaluate(self, expression):
        result = await self.call("Runtime.evaluate", expression=expression, awaitPromise=True,
                                 returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure("script failed: " + expression)
        return result["result"].get("value")

    async def until(self, expression, what):
        """Waits (bounded) for the page's script to reach a state the page itself reports."""
        for _ in range(TIMEOUT * 20):
            if await self.evaluate(expression):
                return
            await asyncio.sleep(0.05)
        raise Failure("the page never reached: " + what)

    async def load(self, url):
        await self.call("Page.navigate", url="about:blank")  # a fresh document every time
        await self.until("document.readyState === 'complete'", "blank")
        await self.call("Page.navigate", url=url)
        await self.until("location.href.startsWith('http') && document.readyState === 'complete'"
                         " && !!document.body.dataset.loaded", "loaded")

    async def rows(self, body_id):
        return await self.evaluate(
            "Array.from(document.querySelectorAll('#%s tr')).map(tr => "
            "Array.from(tr.cells).map(td => td.textContent))" % body_id)


def database(work):
    return sqlite3.connect(os.path.join(work, "content", "gamecenter.sqlite3"))


def database_orders(work):
    db = database(work)
    orders = [[str(seq), order, str(uid), str(shop), "granted" if granted else "paid"]
              for seq, order, uid, shop, granted in
              db.execute("SELECT rowid, order_id, uid, shop_id, granted FROM orders ORDER BY rowid")]
    db.close()
    return orders


def add_accounts(work, count):
    db = database(work)
    with db:
        db.executemany("INSERT INTO accounts(open_id, created) VALUES(?, 0)",
                       (("qa-%05d" % n,) for n in range(count)))
    db.close()


def database_accounts(work):
    db = database(work)
    accounts = {}
    for uid, open_id, device in db.execute(
            "SELECT a.uid, a.open_id, COALESCE(d.device, '') FROM accounts a "
            "LEFT JOIN device_bindings d ON d.uid = a.uid ORDER BY a.uid"):
        items = db.execute("SELECT item_id, num FROM items WHERE uid = ? ORDER BY item_id", (uid,))
        accounts[str(uid)] = (open_id, device, ", ".join("%d \u00d7 %d" % i for i in items))
    db.close()
    return accounts


async def drive(devtools, admin, work, screenshot):
    with urllib.request.urlopen("http://%s/json/list" % devtools, timeout=TIMEOUT) as answer:
        target = next(t for t in json.load(answer) if t["type"] == "page")
    async with websockets.connect(target["webSocketDebuggerUrl"], max_size=64 << 20) as socket:
        page = Page(socket)
        for domain in ("Runtime", "Log", "Page"):
            await page.call(domain + ".enable")

        # Without the token the page asks for one and shows nothing.
        await page.load(admin)
        check(await page.evaluate("document.body.dataset.loaded") == "refused",
              "the page loaded data without the token")
        check(not await page.evaluate("document.getElementById('token-form').hidden"),
              "no token form without the token")
        check(await page.rows("accounts-rows") == [], "accounts shown without the token")
        check(all("status of 401" in e for e in page.errors), "console errors: %s" % page.errors)
        page.errors = []  # the refusals the browser logs

        await page.load(admin + "#token=" + TOKEN)
        check(await page.evaluate("document.body.dataset.loaded") == "yes", "the page did not load")
        check(await page.evaluate("location.hash") == "", "the token stayed in the address")
        shown = {row[0]: tuple(row[1:4]) + (row[4],) for row in await page.rows("accounts-rows")}
        expected = {uid: (open_id, device, "active", items)
                    for uid, (open_id, device, items) in database_accounts(work).items()}
        check(shown == expected, "accounts shown %s, database %s" % (shown, expected))
        uid = next(iter(expected))  # the device account of the first play
        orders = await page.rows("orders-rows")
        check(orders == database_orders(work) and orders[0][4] == "granted",
              "orders shown %s, database %s" % (orders, database_orders(work)))
        check("1001 \u00d7 1" in expected[uid][3], "the play bought no potion: %s" % expected)
        runs = await page.rows("cardmode-rows")
        check([r[0] for r in runs] == [uid], "card-mode runs shown: %s" % runs)
        ranking = await page.rows("ranking-rows")
        check(ranking and ranking[0][1] == expected[uid][0], "ranking shown: %s" % ranking)
        bundles = await page.rows("bundles-rows")
        check(len(bundles) == 5 and all(b[4] == "matches" for b in bundles),
              "served bundles shown: %s" % bundles)
        crashes = await page.rows("crashes-rows")
        check(len(crashes) == 1 and crashes[0][1:] == ["qa", crashes[0][2], "1", "signal SIGSEGV"],
              "the crash report shown: %s" % crashes)
        check(await page.evaluate("document.getElementById('accounts-page').textContent")
              == "1\u2013%d of %d" % (len(expected), len(expected)), "the accounts page count")
        if screenshot:
            shot = await page.call("Page.captureScreenshot", format="png", captureBeyondViewport=True)
            import base64
            with open(screenshot, "wb") as out:
                out.write(base64.b64decode(shot["data"]))

        # A grant from the page, then a reload: the account holds and shows 4 potions more.
        await page.evaluate(
            "(() => { const form = document.querySelector('#accounts-rows tr td form');"
            " form.item.value = '1001'; form.count.value = '4';"
            " form.querySelector('button').click(); })()")
        await page.until("document.getElementById('status').textContent.startsWith('grant done')",
                         "grant done")
        await page.call("Page.reload")
        await page.until("document.readyState === 'complete' && "
                         "document.body.dataset.loaded === 'yes'", "reloaded")
        after = {row[0]: row[4] for row in await page.rows("accounts-rows")}
        check("1001 \u00d7 5" in after[uid], "after the grant the page shows %s" % after)
        check("1001 \u00d7 5" in database_accounts(work)[uid][2], "the grant did not reach the database")

        # With 10,000 accounts more the page shows them 50 at a time, in order.
        add_accounts(work, 10000)
        await page.call("Page.reload")
        await page.until("document.readyState === 'complete' && "
                         "document.body.dataset.loaded === 'yes'", "reloaded")
        total = 10000 + len(expected)
        first = await page.rows("accounts-rows")
        check(len(first) == 50 and first[0][0] == uid, "the first page holds %d rows" % len(first))
        check(await page.evaluate("document.getElementById('accounts-page').textContent")
              == "1\u201350 of %d" % total, "the first page is not 1-50 of %d" % total)
        await page.evaluate("document.getElementById('accounts-next').click()")
        await page.until("document.getElementById('accounts-page').textContent.startsWith('51')",
                         "the second page")
        second = await page.rows("accounts-rows")
        check([int(r[0]) for r in second] == list(range(int(first[-1][0]) + 1, int(first[-1][0]) + 51)),
              "the second page does not follow the first: %s" % [r[0] for r in second])
        await page.evaluate("document.getElementById('accounts-prev').click()")
        await page.until("document.getElementById('accounts-page').textContent.startsWith('1\u2013')",
                         "the first page again")
        check(await page.rows("accounts-rows") == first, "previous did not show the first page")
        check(not page.errors, "console errors: %s" % page.errors)

        # The same action from the page's own script without the token is refused.
        status = await page.evaluate(
            "fetch('/admin/api/grant', {method: 'POST', headers: {'Content-Type': "
            "'application/json'}, body: JSON.stringify({uid: %s, item: 1001, count: 1})})"
            ".then(r => r.status)" % uid)
        check(status == 401, "a grant without the token answered %s" % status)


def main():
    deckhand = sys.argv[1]
    screenshot = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--screenshot" else None
    work = tempfile.mkdtemp(prefix="deckhand-admin-")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"))
    serve = browser = None
    try:
        run_play(deckhand, work, env)
        run_play(deckhand, work, env, "--sdk", "--keep-device")  # an SDK account and its order
        serve, admin = start_serve(deckhand, work, env)
        crash = {"userId": "1", "time": "2026-01-01T00:00:00Z",
                 "cause": {"kind": "signal", "signal": "SIGSEGV", "number": 11}}
        status, _ = post(admin.replace("/admin", "/crash/") + "?appId=qa", crash, {})
        check(status == 201, "the crash report was not accepted")
        status, answer = post(admin + "/api/reset", {"uid": 1}, {})
        check(status == 401, "a reset without the token answered %s %s" % (status, answer))
        browser, devtools = start_chromium(work)
        asyncio.run(drive(devtools, admin, work, screenshot))
        print("admin page: all checks passed")
        return 0
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        for process in (browser, serve):
            if process:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
