/*
 * Holds the admin page as three constant strings, its markup, style and script, which AdminPage
 * serves from separate routes. The markup brings only empty tables and controls; the script fills
 * them with JSON fetched from /admin/api/ and posts the actions back. The three depend on each
 * other by name: the script finds elements by the ids in the markup and sets class names that the
 * style defines, so a rename in one string must be made in the others and a mismatch shows only in
 * the browser. Each text is a raw string and must not contain its own closing delimiter.
 */
#include "devserver/admin/AdminAssets.h"

namespace dh::devserver::AdminAssets {

// The ids follow a pattern that the script's pager builds from a section name: "orders" needs
// orders-rows, orders-count, orders-page, orders-prev and orders-next. Cells are appended by
// position, so the order of the th elements must match the cell calls of the table's draw
// function; a new column needs a change in both. The style and script addresses are absolute under
// /admin, the default path of Mount. The script is deferred, so it runs before DOMContentLoaded
// fires and its listener is registered in time. The token form starts hidden and appears only
// after a 401.
const char* const kPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>deckhand serve: admin</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="/admin/admin.css">
<script src="/admin/admin.js" defer></script>
</head>
<body>
<header>
  <h1>deckhand serve</h1>
  <p id="status">loading…</p>
  <form id="token-form" hidden>
    <label>Admin token <input id="token" type="password" autocomplete="off"></label>
    <button type="submit">Use</button>
  </form>
</header>
<main>
  <section id="accounts">
    <h2>Accounts <span class="count" id="accounts-count"></span></h2>
    <table><thead><tr><th>uid</th><th>open id</th><th>device</th><th>session</th><th>items</th><th>actions</th></tr></thead>
    <tbody id="accounts-rows"></tbody></table>
    <nav><button id="accounts-prev" type="button">previous</button> <span id="accounts-page"></span>
    <button id="accounts-next" type="button">next</button></nav>
  </section>
  <section id="orders">
    <h2>Orders <span class="count" id="orders-count"></span></h2>
    <table><thead><tr><th>#</th><th>order</th><th>uid</th><th>shop entry</th><th>state</th></tr></thead>
    <tbody id="orders-rows"></tbody></table>
    <nav><button id="orders-prev" type="button">previous</button> <span id="orders-page"></span>
    <button id="orders-next" type="button">next</button></nav>
  </section>
  <section id="content">
    <h2>Served content</h2>
    <table><thead><tr><th>manifest</th><th>version</th><th>Lua bundle</th></tr></thead>
    <tbody id="versions-rows"></tbody></table>
    <table><thead><tr><th>catalog</th><th>bundle</th><th>size</th><th>SHA-256</th><th>served</th></tr></thead>
    <tbody id="bundles-rows"></tbody></table>
  </section>
  <section id="cardmode">
    <h2>Card mode <span class="count" id="cardmode-count"></span></h2>
    <table><thead><tr><th>uid</th><th>open id</th><th>run</th><th>town</th><th>round</th><th>score</th><th>money</th><th>stars</th><th>runs</th></tr></thead>
    <tbody id="cardmode-rows"></tbody></table>
    <nav><button id="cardmode-prev" type="button">previous</button> <span id="cardmode-page"></span>
    <button id="cardmode-next" type="button">next</button></nav>
    <h3>Ranking</h3>
    <table><thead><tr><th>place</th><th>open id</th><th>stars</th></tr></thead>
    <tbody id="ranking-rows"></tbody></table>
  </section>
  <section id="crashes">
    <h2>Crash reports <span class="count" id="crashes-count"></span></h2>
    <table><thead><tr><th>id</th><th>application</th><th>received</th><th>user</th><th>cause</th></tr></thead>
    <tbody id="crashes-rows"></tbody></table>
  </section>
</main>
</body>
</html>
)html";

// The classes id, hash and bad are set by the script through cell; count is set in the markup.
// Cells do not wrap, so a wide table scrolls inside its section through overflow-x; td.id lifts
// that rule and breaks anywhere, because a long open id or device has no spaces to wrap at. The
// rules for td form and number inputs keep the grant form, which the script builds in each account
// row, on one line. The text loads nothing further, as fonts are named with a generic fallback.
const char* const kStyle = R"css(
:root { --ink: #1d2433; --muted: #6b7385; --line: #d9dde6; --accent: #b7791f; --bad: #b42318; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.4 "DejaVu Sans", sans-serif; color: var(--ink); background: #f6f7f9; }
header { display: flex; gap: 1.5em; align-items: baseline; flex-wrap: wrap; padding: .8em 1.5em;
         background: #141a26; color: #fff; }
header h1 { margin: 0; font-size: 1.2em; color: #f2c233; }
header p { margin: 0; color: #c9cedb; }
main { padding: 0 1.5em 2em; }
section { margin-top: 1.5em; background: #fff; border: 1px solid var(--line); border-radius: 6px;
          padding: .5em 1em 1em; overflow-x: auto; }
h2 { font-size: 1.05em; margin: .4em 0 .6em; }
h3 { font-size: .95em; margin: 1em 0 .4em; }
.count { color: var(--muted); font-weight: normal; }
table { border-collapse: collapse; width: 100%; margin-bottom: .6em; }
th, td { text-align: left; padding: .25em .6em; border-bottom: 1px solid var(--line); white-space: nowrap; }
th { color: var(--muted); font-weight: normal; }
td.id { white-space: normal; word-break: break-all; min-width: 10em; max-width: 18em; }
td.hash { font-family: "DejaVu Sans Mono", monospace; font-size: .85em; }
td.bad { color: var(--bad); }
td form { display: inline-flex; gap: .3em; }
input[type=number] { width: 4.5em; }
button { font: inherit; padding: .1em .6em; border: 1px solid var(--line); border-radius: 4px;
         background: #fff; cursor: pointer; }
button:disabled { opacity: .4; cursor: default; }
nav { color: var(--muted); }
)css";

// loadAll must get the overview before the tables: it supplies csrf, which call sends with each
// POST, and actions, which decides whether the buttons being drawn are enabled. A 401 there
// reveals the token form, and submitting it runs loadAll again. pager keeps the start key of each
// page on a stack: with uids 1 to 120 it loads after 0, then next pushes 50 and 100, so the label
// reads 101–120 of 120 and next is disabled; previous pops. cell writes textContent, so markup in
// a stored name shows as plain text.
const char* const kScript = R"js('use strict';
// The admin page: reads /admin/api/*, draws the tables, and sends the actions. The admin token
// comes from the page address ("#token=...", taken out at once) or the form, and is kept for
// this tab only.
(function () {
  const api = '/admin/api/';
  const pageSize = 50;
  let csrf = '';
  let actions = false;

  function $(id) { return document.getElementById(id); }
  function token() { return sessionStorage.getItem('deckhand-admin-token') || ''; }

  function takeTokenFromAddress() {
    const match = location.hash.match(/^#token=(.+)$/);
    if (!match) return;
    sessionStorage.setItem('deckhand-admin-token', decodeURIComponent(match[1]));
    history.replaceState(null, '', location.pathname + location.search);
  }

  async function call(path, body) {
    const headers = { 'X-Admin-Token': token() };
    const init = { headers: headers, credentials: 'omit', cache: 'no-store' };
    if (body !== undefined) {
      init.method = 'POST';
      headers['Content-Type'] = 'application/json';
      headers['X-CSRF-Token'] = csrf;
      init.body = JSON.stringify(body);
    }
    const response = await fetch(api + path, init);
    const data = await response.json();
    if (!response.ok) {
      const error = new Error(data.error || response.statusText);
      error.status = response.status;
      throw error;
    }
    return data;
  }

  function cell(row, text, className) {
    const td = document.createElement('td');
    td.textContent = text === undefined || text === null ? '' : String(text);
    if (className) td.className = className;
    row.appendChild(td);
    return td;
  }

  function fill(id, rows, draw) {
    const body = $(id);
    body.replaceChildren();
    for (const data of rows) {
      const tr = document.createElement('tr');
      draw(tr, data);
      body.appendChild(tr);
    }
  }

  function itemsText(items) {
    return items.map(function (i) { return i.id + ' \u00d7 ' + i.num; }).join(', ');
  }

  function actionButton(label, run) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.disabled = !actions;
    button.addEventListener('click', run);
    return button;
  }

  async function act(path, body) {
    try {
      await call(path, body);
      $('status').textContent = path + ' done for account ' + body.uid;
      await loadAccounts();
    } catch (error) {
      $('status').textContent = path + ' refused: ' + error.message;
    }
  }

  function accountActions(td, account) {
    const form = document.createElement('form');
    const item = document.createElement('input');
    item.type = 'number'; item.value = '1'; item.min = '1'; item.title = 'item id';
    item.name = 'item';
    const count = document.createElement('input');
    count.type = 'number'; count.value = '10'; count.title = 'count'; count.name = 'count';
    const grant = document.createElement('button');
    grant.type = 'submit'; grant.textContent = 'grant'; grant.disabled = !actions;
    form.append(item, count, grant);
    form.addEventListener('submit', function (event) {
      event.preventDefault();
      act('grant', { uid: account.uid, item: Number(item.value), count: Number(count.value) });
    });
    td.append(form, ' ',
      actionButton('reset', function () { act('reset', { uid: account.uid }); }), ' ',
      actionButton('expire session', function () { act('expire', { uid: account.uid }); }));
  }

  // A paged table: keyset pages ("after" the last key of the page before), with the keys of
  // the pages before kept for "previous".
  function pager(name, path, draw) {
    const starts = [0];
    async function load() {
      const after = starts[starts.length - 1];
      const data = await call(path + '?limit=' + pageSize + '&after=' + after);
      fill(name + '-rows', data.rows, draw);
      $(name + '-count').textContent = '(' + data.total + ')';
      const first = (starts.length - 1) * pageSize;
      $(name + '-page').textContent = data.rows.length
        ? (first + 1) + '\u2013' + (first + data.rows.length) + ' of ' + data.total : 'none';
      $(name + '-prev').disabled = starts.length === 1;
      $(name + '-next').disabled = data.next === null || data.next === undefined;
      $(name + '-next').onclick = function () { starts.push(data.next); load(); };
      $(name + '-prev').onclick = function () { starts.pop(); load(); };
      return data;
    }
    return load;
  }

  const loadAccounts = pager('accounts', 'accounts', function (tr, a) {
    cell(tr, a.uid); cell(tr, a.openId, 'id'); cell(tr, a.device, 'id');
    cell(tr, a.session ? 'active' : 'none'); cell(tr, itemsText(a.items));
    accountActions(cell(tr, ''), a);
  });
  const loadOrders = pager('orders', 'orders', function (tr, o) {
    cell(tr, o.seq); cell(tr, o.orderId); cell(tr, o.uid); cell(tr, o.shopId); cell(tr, o.state);
  });
  const loadCardMode = pager('cardmode', 'cardmode', function (tr, r) {
    cell(tr, r.uid); cell(tr, r.openId, 'id'); cell(tr, r.stage); cell(tr, r.town); cell(tr, r.round);
    cell(tr, r.score + ' / ' + r.target); cell(tr, r.money); cell(tr, r.stars); cell(tr, r.runsStarted);
  });

  async function loadCardModeAndRanking() {
    const data = await loadCardMode();
    fill('ranking-rows', data.ranking, function (tr, e) {
      cell(tr, e.place); cell(tr, e.openId); cell(tr, e.stars);
    });
  }

  async function loadContent() {
    const data = await call('content');
    fill('versions-rows', data.versions, function (tr, v) {
      cell(tr, v.path); cell(tr, v.version); cell(tr, v.luaBundleName);
    });
    const bundles = [];
    for (const c of data.catalogs)
      for (const b of c.bundles) bundles.push({ catalog: c, bundle: b });
    fill('bundles-rows', bundles, function (tr, e) {
      cell(tr, e.catalog.path + (e.catalog.signed ? ' (signed)' : ' (not signed)'));
      cell(tr, e.bundle.name); cell(tr, e.bundle.size); cell(tr, e.bundle.sha256, 'hash');
      cell(tr, e.bundle.matches ? 'matches' : 'differs', e.bundle.matches ? '' : 'bad');
    });
  }

  // The crash reporter's causes: a signal, an uncaught exception or a terminate.
  function causeText(cause) {
    if (!cause || typeof cause !== 'object') return cause;
    if (cause.kind === 'signal') return 'signal ' + (cause.signal || cause.number);
    if (cause.kind === 'exception') return 'exception ' + (cause.type || '') + (cause.what ? ': ' + cause.what : '');
    return cause.kind || JSON.stringify(cause);
  }

  async function loadCrashes() {
    const data = await call('crashes');
    $('crashes-count').textContent = '(' + data.length + ')';
    fill('crashes-rows', data, function (tr, c) {
      cell(tr, c.id); cell(tr, c.appId); cell(tr, c.receivedAt); cell(tr, c.userId); cell(tr, causeText(c.cause));
    });
  }

  async function loadAll() {
    try {
      const overview = await call('overview');
      csrf = overview.csrf;
      actions = overview.actions;
      $('token-form').hidden = true;
      $('status').textContent = actions ? 'actions on' : 'read only (actions need the adminToken setting)';
      await Promise.all([loadAccounts(), loadOrders(), loadContent(), loadCardModeAndRanking(), loadCrashes()]);
      document.body.dataset.loaded = 'yes';
    } catch (error) {
      $('status').textContent = error.message;
      if (error.status === 401) $('token-form').hidden = false;
      document.body.dataset.loaded = 'refused';
    }
  }

  document.addEventListener('DOMContentLoaded', function () {
    takeTokenFromAddress();
    $('token-form').addEventListener('submit', function (event) {
      event.preventDefault();
      sessionStorage.setItem('deckhand-admin-token', $('token').value);
      $('token').value = '';
      loadAll();
    });
    loadAll();
  });
})();
)js";

}  // namespace dh::devserver::AdminAssets
