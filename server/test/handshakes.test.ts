import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { sleep, startServer, TestClient } from "./helpers";

/** One Engine.IO handshake (long-polling), never followed by Socket.IO's connect: its HTTP status. */
async function handshake(url: string, forwardedFor?: string): Promise<number> {
  const response = await fetch(`${url}/socket.io/?EIO=4&transport=polling`, {
    headers: forwardedFor ? { "x-forwarded-for": forwardedFor } : {},
  });
  await response.arrayBuffer();
  return response.status;
}

describe("handshakes that never join the game", () => {
  const cases: { name: string; env: Record<string, string>; addresses: number; tries: number; accepted: number }[] = [
    { name: "one address is held to its few", env: { JANKEN_MAX_HANDSHAKES_PER_ADDRESS: "5" }, addresses: 1, tries: 40, accepted: 5 },
    {
      name: "many addresses are held to the server's total",
      env: { JANKEN_MAX_HANDSHAKES_PER_ADDRESS: "5", JANKEN_MAX_HANDSHAKES: "12", JANKEN_TRUST_PROXY: "1" },
      addresses: 40, tries: 40, accepted: 12,
    },
  ];
  for (const c of cases) {
    it(`${c.name}; each is closed after the connect time-out, and players get in again`, async () => {
      // Long enough that every try is in before the first is closed, on a loaded machine too.
      const srv = await startServer({ ...c.env, JANKEN_CONNECT_TIMEOUT_MS: "3000" });
      const opened: TestClient[] = [];
      try {
        const statuses = await Promise.all(
          Array.from({ length: c.tries }, (_, i) => handshake(srv.url, c.addresses > 1 ? `10.0.0.${i % c.addresses}` : undefined)),
        );
        assert.equal(statuses.filter((s) => s === 200).length, c.accepted);
        assert.ok(statuses.every((s) => s === 200 || s === 403));
        // The sessions that never joined are closed by the server itself.
        for (let i = 0; i < 600 && srv.server.io.engine.clientsCount > 0; i++) await sleep(25);
        assert.equal(srv.server.io.engine.clientsCount, 0);
        // Players who join at once never wait on the limit, however many come one after another.
        for (let i = 0; i < 12; i++) opened.push(await TestClient.connect(srv.url, `P${i}`, i % 2 ? ["websocket"] : ["polling", "websocket"]));
      } finally {
        for (const o of opened) o.close();
        await srv.close();
      }
    });
  }
});
