import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { readConfig } from "../src/config";
import { createLogger } from "../src/log";
import { clientAddress, Limits, ThrottledWarning, TokenBucket } from "../src/limits";
import type { Clock } from "../src/peer";
import { startServer, TestClient } from "./helpers";

/** A clock the test moves by hand, for the arithmetic of the buckets. */
function manualClock(): Clock & { at: number } {
  const clock = {
    at: 0,
    now: () => clock.at,
    setTimeout: (body: () => void, ms: number) => setTimeout(body, ms),
  };
  return clock;
}

function gone(client: TestClient): Promise<void> {
  return new Promise<void>((resolve) => {
    if (!client.socket.connected) resolve();
    else client.socket.once("disconnect", () => resolve());
  });
}

describe("token bucket", () => {
  it("forgives bursts and spikes, ends a sustained flood even when some messages get through", () => {
    // rate 20/s, burst 40, flood after 100 owed. Each case: messages per second, for how long, verdict.
    const cases: { name: string; perSec: number; seconds: number; floods: boolean }[] = [
      { name: "at the rate", perSec: 20, seconds: 60, floods: false },
      { name: "just under twice the rate, briefly", perSec: 39, seconds: 5, floods: false },
      { name: "fifteen times the rate", perSec: 300, seconds: 5, floods: true },
      { name: "a little over the rate, for long", perSec: 25, seconds: 60, floods: true },
    ];
    for (const c of cases) {
      const bucket = new TokenBucket(20, 40, 100, 0);
      let flooded = false;
      let passed = 0;
      for (let i = 0; i < c.perSec * c.seconds && !flooded; i++) {
        const verdict = bucket.take((i * 1000) / c.perSec);
        if (verdict === "ok") passed++;
        flooded = verdict === "flood";
      }
      assert.equal(flooded, c.floods, c.name);
      assert.ok(passed > 0, c.name);
    }
    // A burst that is dropped is forgotten once the rate has refilled it.
    const bucket = new TokenBucket(20, 40, 100, 0);
    for (let i = 0; i < 140; i++) assert.notEqual(bucket.take(0), "flood"); // 40 saved, 100 owed
    assert.equal(bucket.take(0), "flood");
    assert.equal(bucket.idle(0), false);
    assert.equal(bucket.idle(60_000), true);
    assert.equal(bucket.take(60_000), "ok");
  });

  it("logs a warning at most once per window, counting the rest", () => {
    const lines: Record<string, unknown>[] = [];
    const clock = manualClock();
    const warning = new ThrottledWarning(createLogger("info", (l) => lines.push(JSON.parse(l) as Record<string, unknown>)), "w", 1000, clock);
    for (let i = 0; i < 5000; i++) {
      clock.at = i; // 5 s of one warning every millisecond
      warning.warn({ n: i });
    }
    assert.equal(lines.length, 5);
    assert.equal(lines[1]?.suppressed, 999);
  });

  it("tells addresses apart, behind our balancer only when told to", () => {
    // The client wrote the first entry itself; our balancer appended the address it saw.
    const handshake = { address: "10.0.0.1", headers: { "x-forwarded-for": "198.51.100.7, 203.0.113.9" } };
    assert.equal(clientAddress(handshake, false), "10.0.0.1");
    assert.equal(clientAddress(handshake, true), "203.0.113.9");
    assert.equal(clientAddress({ address: "10.0.0.1", headers: {} }, true), "10.0.0.1");
    const clock = manualClock();
    const config = readConfig({ JANKEN_MAX_CONNECTIONS_PER_ADDRESS: "2" });
    const limits = new Limits(config, createLogger("silent"), clock);
    assert.ok(limits.admit({ id: "a", address: "x" }));
    assert.ok(limits.admit({ id: "b", address: "x" }));
    assert.ok(!limits.admit({ id: "c", address: "x" }));
    assert.ok(limits.admit({ id: "d", address: "y" }));
    limits.release({ id: "a", address: "x" });
    limits.release({ id: "a", address: "x" }); // twice: counted once
    assert.ok(limits.admit({ id: "e", address: "x" }));
    assert.ok(!limits.admit({ id: "f", address: "x" }));
    for (const id of ["b", "d", "e"]) limits.release({ id, address: id === "d" ? "y" : "x" });
    assert.equal(limits.trackedAddresses, 0, "settled addresses are forgotten");
  });
});

describe("one address cannot take the server", () => {
  it("limits connections per address and says the server is full", async () => {
    const srv = await startServer({ JANKEN_MAX_CONNECTIONS_PER_ADDRESS: "3" });
    const clients: TestClient[] = [];
    try {
      for (let i = 0; i < 3; i++) clients.push(await TestClient.connect(srv.url, `c${i}`));
      const extra = await TestClient.connect(srv.url, "extra");
      clients.push(extra);
      assert.deepEqual(await extra.next("JKERROR"), { code: "SERVER_FULL" });
      await gone(extra);
      // A place freed is a place taken again.
      const first = clients[0] as TestClient;
      first.close();
      await gone(first);
      for (let tries = 0; ; tries++) {
        const again = await TestClient.connect(srv.url, "again");
        clients.push(again);
        again.setupPrivate("Again");
        const answer = await Promise.race([again.next("JOINED").then(() => "joined"), again.next("JKERROR").then(() => "full")]);
        if (answer === "joined") break;
        // The server may see the close a moment after the client does.
        assert.ok(tries < 50, "a freed connection place is never given back");
        await gone(again);
      }
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("limits room creations per address; emptied rooms give way when the server is full", async () => {
    const srv = await startServer({
      JANKEN_ROOMS_PER_ADDRESS_BURST: "4", JANKEN_ROOMS_PER_ADDRESS_PER_MIN: "0.01",
      JANKEN_MAX_ROOMS: "2", JANKEN_EMPTY_ROOM_TTL_MS: "600000",
    });
    const clients: TestClient[] = [];
    const host = async (label: string): Promise<unknown> => {
      const c = await TestClient.connect(srv.url, label);
      clients.push(c);
      c.setupPrivate(label);
      return Promise.race([c.next("JOINED").then(() => "joined"), c.next<{ code: string }>("JKERROR").then((e) => e.code)]);
    };
    try {
      assert.equal(await host("h1"), "joined");
      assert.equal(await host("h2"), "joined");
      assert.equal(srv.server.privateRooms.roomCount, 2);
      // Both rooms are in use: nothing can give way.
      assert.equal(await host("h3"), "SERVER_FULL");
      // Their hosts leave; the rooms stay for them, until a new host needs one.
      for (const c of clients.splice(0)) {
        c.close();
        await gone(c);
      }
      assert.equal(await host("h4"), "joined");
      assert.equal(srv.server.privateRooms.roomCount, 2);
      // This address has used its four creations (the one the full server refused among them).
      assert.equal(await host("h5"), "SERVER_FULL");
      assert.ok(srv.logs.some((l) => l.event === "address.limited" && l.reason === "rooms"));
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("disconnects a steady flood at fifteen times the rate, with few warning lines", async () => {
    const srv = await startServer({ JANKEN_RATE_PER_SEC: "20", JANKEN_RATE_BURST: "40", JANKEN_FLOOD_DISCONNECT: "100" });
    const flooder = await TestClient.connect(srv.url, "flooder", ["websocket"]);
    const honest = await TestClient.connect(srv.url, "honest", ["websocket"]);
    try {
      const ended = gone(flooder);
      // 300 messages a second, in small steady steps rather than one burst.
      const timer = setInterval(() => {
        for (let i = 0; i < 3; i++) flooder.emit("NOSUCHROOM", { attack: 0 });
      }, 10);
      await ended;
      clearInterval(timer);
      assert.ok(srv.logs.some((l) => l.event === "socket.flood_disconnect"));
      const warnings = srv.logs.filter((l) => l.event === "socket.rate_limited").length;
      assert.ok(warnings >= 1 && warnings <= 3, `${warnings} warning lines`);
      honest.setupPrivate("Honest");
      await honest.next("JOINED");
    } finally {
      flooder.close();
      honest.close();
      await srv.close();
    }
  });
});
