// A public match between two browser players when one of them goes away: that player's line to
// the server is cut (a loopback proxy in front of the real server, as a phone entering a tunnel),
// the server holds the seat and the rival sees "Waiting for NAME to reconnect… N s" counting
// down; the line comes back, the browser says it is online again, the page reconnects, its
// session resumes and the waiting line goes.
"use strict";
const assert = require("node:assert/strict");
const path = require("node:path");
const { after, before, describe, it } = require("node:test");
const { GamePage, ROOT, launchBrowser, startServer } = require("./harness");
// The server's own test proxy (built by the server's npm test / npm run build:dev).
const { FaultProxy } = require(path.join(ROOT, "server", "dist", "dev", "test", "proxy.js"));

async function toPublicMatch(game, name) {
  await game.waitScene("Menu");
  await game.tapToScene("OnlineModeSelection", "OnlineModeSelection");
  await game.tap("NameInput");
  await game.type(name);
  await game.waitText(name);
  await game.tapToScene("CheckBeforeGoOnline", "OnlineModeSelectionType");
  await game.tapToScene("PublicOnlineMode", "PublicOnlineMode");
}

describe("a rival who goes away in a public match", () => {
  let server, proxy, browser, stay, leave;
  before(async () => {
    // The computer never stands in: the two players meet each other.
    server = await startServer({ JANKEN_CPU_WAIT_MS: "600000", JANKEN_GRACE_MS: "60000" });
    proxy = await FaultProxy.start(Number(new URL(server.url).port));
    browser = await launchBrowser();
    const options = { viewport: { width: 1280, height: 720 } };
    stay = await GamePage.open(await browser.newContext(options), server.url + "/", "stays");
    leave = await GamePage.open(await browser.newContext(options), `http://127.0.0.1:${proxy.port}/`, "goes away");
  });
  after(async () => {
    await browser?.close();
    proxy?.close();
    await server?.stop();
  });

  it("shows whom it waits for, counting down, until the rival is back", async () => {
    await Promise.all([toPublicMatch(stay, "Alba"), toPublicMatch(leave, "Bruno")]);
    await stay.waitText("Bruno");
    await stay.waitTappable("SelectRock", 90_000);
    await leave.waitTappable("SelectRock", 90_000);

    proxy.cut();
    const line = await stay.waitFor(() => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).texts
      .find((t) => t.startsWith("Waiting for ")), undefined, 10_000, "the waiting line");
    assert.match(line, /^Waiting for Bruno to reconnect… (\d+) s$/);
    const first = Number(/(\d+) s$/.exec(line)[1]);
    assert.ok(first > 50 && first <= 60, `counts down from the server's hold: ${line}`);
    await stay.screenshot("away_rival.png");
    await stay.waitFor((n) => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).texts
      .some((t) => /^Waiting for Bruno to reconnect… (\d+) s$/.test(t) && Number(/(\d+) s$/.exec(t)[1]) < n), first, 5000,
      "the count going down");

    // The line is back and the browser says so: the page reconnects without waiting out its back-off.
    proxy.restore();
    const cdp = await leave.page.context().newCDPSession(leave.page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await stay.waitFor(() => !JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).texts
      .some((t) => t.startsWith("Waiting for ")), undefined, 30_000, "the line gone");
    assert.equal((await leave.state()).scene, "PublicOnlineMode", "the one who went away is still in the match");
    assert.deepEqual(stay.problems, []);
  });
});
