// Private rooms in the browser, through the real game server and its WebSocket path (the
// page's default server is its own origin): the host copies the room's invitation link, a
// second player opens it in another browser profile, gives a name and lands on the filled
// code, both play the room to its champion by taps; the browser's Back leaves the lobby
// through the exit dialog. Links with a saved name land straight on the code; links with a
// code the field would not hold open the menu.
"use strict";
const assert = require("node:assert/strict");
const { after, before, describe, it } = require("node:test");
const { GamePage, launchBrowser, startServer } = require("./harness");

/** Name and fighter, then the private question screen, as a player taps through them. */
async function enterName(game, name) {
  await game.waitScene("OnlineModeSelection");
  await game.tap("NameInput");
  await game.type(name);
  await game.waitText(name);
}

describe("private rooms in a browser", () => {
  let server, browser, hostContext, guestContext, host, guest, link;
  before(async () => {
    server = await startServer({ JANKEN_PUBLIC_URL: "" });
    browser = await launchBrowser();
    const options = { viewport: { width: 1280, height: 720 }, permissions: ["clipboard-read", "clipboard-write"] };
    hostContext = await browser.newContext(options);
    guestContext = await browser.newContext(options);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  it("the host copies the invitation link; the guest opens it, names itself and joins", async () => {
    host = await GamePage.open(hostContext, server.url + "/", "host");
    await host.waitScene("Menu");
    await host.tapToScene("OnlineModeSelection", "OnlineModeSelection");
    await enterName(host, "Hostess");
    await host.tapToScene("CheckBeforeGoOnline", "OnlineModeSelectionType");
    await host.tapToScene("PrivateOnlineModeQuestion", "PrivateOnlineModeQuestion");
    await host.tapToScene("HostGame", "PrivateOnlineMode");
    await host.waitText("Waiting for players");
    for (let tries = 0; ; ++tries) {
      // Taps while the doors still open pass unheeded: a player taps again.
      await host.tap("CopyInvitationLink");
      try {
        await host.waitText("Link copied!", 3000);
        break;
      } catch (error) {
        assert.ok(tries < 20, "the link was never copied");
      }
    }
    link = await host.evaluate(() => navigator.clipboard.readText());
    const match = /^(.*)\/\?room=([A-Z0-9]+)$/.exec(link);
    assert.ok(match, `copied: ${link}`);
    assert.equal(match[1], server.url, "the link leads to the page's own server");
    await host.waitText(match[2]); // the code the lobby shows
    await host.screenshot("private_lobby_host.png");

    // A player who never gave a name gives it first, then finds the code filled in.
    guest = await GamePage.open(guestContext, link, "guest");
    await enterName(guest, "Guesto");
    await guest.tapToScene("CheckBeforeGoOnline", "PrivateOnlineModeQuestion");
    await guest.waitText(match[2]);
    await guest.waitTappable("JoinRoom");
    await guest.screenshot("private_invited_code.png");
    await guest.tapToScene("JoinRoom", "PrivateOnlineMode");
    await host.waitText("Guesto");
    await guest.waitText("Hostess");
    assert.deepEqual(host.problems, []);
    assert.deepEqual(guest.problems, []);
  });

  it("plays the room to its champion by taps on both pages", async () => {
    await host.waitText("The tournament will start soon");
    await host.tap("RequestStartMatches");
    // Rock against scissors: the host wins whenever both picked in time (a draw plays again).
    const champion = (page) => page.state().then((s) => s.texts.includes("The champion is"));
    for (let tries = 0; !(await champion(host)); ++tries) {
      assert.ok(tries < 600, `no champion; host sees: ${(await host.state()).texts}`);
      await host.tapIfShown("RequestStartMatches"); // again, if the first tap went unheeded
      await host.tapIfShown("SelectRock");
      await guest.tapIfShown("SelectScissors");
      await host.page.waitForTimeout(200);
    }
    await guest.waitText("The champion is");
    const shown = (await guest.state()).texts;
    assert.ok(shown.includes("Hostess"), `the guest's champion screen: ${shown}`);
    await host.screenshot("private_champion_host.png");
    await guest.screenshot("private_champion_guest.png");
    assert.deepEqual(host.problems, []);
    assert.deepEqual(guest.problems, []);
  });

  it("Back in the lobby opens the exit dialog; Back again leaves the room", async () => {
    await host.waitText("Waiting for players", 60_000); // the champion has gone: the lobby again
    const entry = await host.historyEntry();
    assert.equal(entry, 4, "menu, name, public or private, question, room");
    await host.page.goBack();
    await host.waitText("Leave the match?");
    await host.screenshot("private_exit_dialog.png");
    // The dialog did not leave the scene: its history entry is back, so Back is the game's again.
    await host.waitFor((n) => history.state && history.state.janken === n, entry);
    await host.backToScene("PrivateOnlineModeQuestion");
    assert.equal(await host.historyEntry(), entry - 1);
    assert.deepEqual(host.problems, []);
  });

  it("a link opened with a saved name lands on the filled code; Back leads to the menu", async () => {
    const page = await GamePage.open(guestContext, server.url + "/?room=%20QWERTY23%20", "invited");
    await page.waitScene("PrivateOnlineModeQuestion");
    await page.waitText("QWERTY23");
    await page.waitTappable("JoinRoom"); // the code is there to join at once
    await page.screenshot("private_link_landed.png");
    assert.equal(await page.historyEntry(), 1);
    await page.backToScene("Menu");
    assert.equal(await page.historyEntry(), 0);
    assert.deepEqual(page.problems, []);
    await page.page.close();
  });

  it("a link whose code the field would not hold opens the menu", async () => {
    for (const code of ["%3Cscript%3Ealert(1)%3C%2Fscript%3E", "AB%0ACD", "%20%20", "", "A".repeat(13)]) {
      const page = await GamePage.open(hostContext, server.url + "/?room=" + code, `bad code ${code}`);
      await page.waitScene("Menu");
      assert.equal((await page.state()).scene, "Menu", code);
      assert.deepEqual(page.problems, [], code);
      await page.page.close();
    }
  });
});
