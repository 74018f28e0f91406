// The global leaderboards in the browser, through the real game server (the page's own origin
// is its game service): two players in two browser profiles sign in, each with an account of its
// own, meet in public play until one is knocked out, and then each finds both names on the
// online boards, its own row marked.
"use strict";
const assert = require("node:assert/strict");
const { after, before, describe, it } = require("node:test");
const { GamePage, launchBrowser, startServer } = require("./harness");

/** The files of the page's data folder. */
const dataFiles = (game) =>
  game.page.evaluate(() => Module.FS.readdir("/data").filter((n) => n !== "." && n !== ".."));

/** A fresh player: its online name, then the sign-in the menu's Leaderboards button asks for. */
async function signUp(game, name) {
  await game.waitScene("Menu");
  await game.page.waitForTimeout(1000); // the doors open before the screen takes input
  await game.tapToScene("OnlineModeSelection", "OnlineModeSelection");
  await game.tap("NameInput");
  await game.type(name);
  await game.waitText(name);
  await game.tapToScene("CheckBeforeGoOnline", "OnlineModeSelectionType");
  await game.backToScene("OnlineModeSelection");
  await game.backToScene("Menu");
  await game.waitTappable("ShowLeaderboards");
  await game.tap("ShowLeaderboards");
  await game.tap("SignIn");
  await game.waitText("Floor Master");
  // Signed in: the account's token is in the page's data folder.
  await game.page.waitForFunction(
    () => Module.FS.readdir("/data").includes("gameservice_account.json"), null, { timeout: 30_000, polling: 100 });
  await game.page.goBack(); // the leaderboards pop-up closes
  await game.waitTappable("OnlineModeSelection");
}

/** The names on one online board, as the player sees them. */
async function boardNames(game, board) {
  await game.waitTappable("ShowLeaderboards");
  await game.tap("ShowLeaderboards");
  await game.tap(`Leaderboard:${board}`);
  await game.page.waitForFunction(
    () => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).texts.filter((t) => t.includes("(you)")).length > 0,
    null, { timeout: 30_000, polling: 200 });
  return (await game.state()).texts;
}

describe("global leaderboards in a browser", () => {
  let server, browser, ana, ben;
  before(async () => {
    server = await startServer({ JANKEN_PUBLIC_URL: "", JANKEN_CPU_WAIT_MS: "30000", JANKEN_PAIR_DELAY_MS: "50" });
    browser = await launchBrowser();
    const options = { viewport: { width: 1280, height: 720 } };
    ana = await GamePage.open(await browser.newContext(options), server.url + "/", "ana");
    ben = await GamePage.open(await browser.newContext(options), server.url + "/", "ben");
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  it("two signed-in players meet in public play and each sees both on the online boards", async () => {
    await signUp(ana, "Ana");
    await signUp(ben, "Ben");
    const accounts = await Promise.all([ana, ben].map((g) =>
      g.page.evaluate(() => JSON.parse(new TextDecoder().decode(Module.FS.readFile("/data/gameservice_account.json"))).playerId)));
    assert.notEqual(accounts[0], accounts[1], "two accounts");

    for (const game of [ana, ben]) {
      await game.tapToScene("OnlineModeSelection", "OnlineModeSelection");
      await game.waitText(game === ana ? "Ana" : "Ben");
      await game.tapToScene("CheckBeforeGoOnline", "OnlineModeSelectionType");
      await game.tapToScene("PublicOnlineMode", "PublicOnlineMode");
    }
    // Rock against scissors until Ben is knocked out and sees his results.
    for (let tries = 0; (await ben.state()).scene !== "PublicOnlineModeResults"; ++tries) {
      assert.ok(tries < 600, `Ben was never knocked out; he sees: ${(await ben.state()).texts}`);
      await ana.tapIfShown("SelectRock");
      await ben.tapIfShown("SelectScissors");
      await ana.page.waitForTimeout(200);
    }
    // Ana leaves her run once her next game opens (the computer, after its wait): it ends with
    // her knockout on the board.
    await ana.tap("ShowExitDialog", 120_000);
    await ana.tap("Confirm");
    await ana.waitScene("PublicOnlineModeResults");
    for (const game of [ana, ben]) await game.tapToScene("Home", "Menu");

    for (const [game, me, other] of [[ana, "Ana", "Ben"], [ben, "Ben", "Ana"]]) {
      const texts = await boardNames(game, "leaderboard_world_class_player_online");
      assert.ok(texts.includes(`${me}  (you)`), `${me} sees the own row marked: ${texts}`);
      assert.ok(texts.includes(other), `${me} sees ${other}: ${texts}`);
      await game.screenshot(`leaderboard_world_${me.toLowerCase()}.png`);
      await game.page.goBack();
      await game.page.goBack();
      assert.deepEqual(game.problems, []);
    }
  });
});
