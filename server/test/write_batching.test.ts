import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { startServer, TestClient } from "./helpers";

type Open = { room: string };

/** Counts the writes the kernel is asked for on the server's end of a WebSocket connection. */
function countWrites(srv: Awaited<ReturnType<typeof startServer>>, id: string): { writes: number } {
  const socket = srv.server.io.of("/").sockets.get(id) as unknown as { conn: { transport: { name: string; socket: { _socket: Record<string, unknown> } } } };
  assert.equal(socket.conn.transport.name, "websocket");
  const tcp = socket.conn.transport.socket._socket as Record<string, (...args: unknown[]) => unknown>;
  const counter = { writes: 0 };
  for (const method of ["_write", "_writev"]) {
    const original = tcp[method] as (...args: unknown[]) => unknown;
    tcp[method] = (...args: unknown[]) => {
      counter.writes += 1;
      return original.apply(tcp, args);
    };
  }
  return counter;
}

describe("what one connection is sent in one turn leaves in one write", () => {
  it("a decided game: each player's RESULTS, UPDATERANKING and MATCHING, in order, in one write", async () => {
    const srv = await startServer({ JANKEN_PAIR_DELAY_MS: "200" });
    const a = await TestClient.connect(srv.url, "A", ["websocket"]);
    const b = await TestClient.connect(srv.url, "B", ["websocket"]);
    try {
      a.setupPublic();
      b.setupPublic();
      const [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      a.emit(oa.room, { attack: 0 });
      const counters = [countWrites(srv, a.id), countWrites(srv, b.id)];
      const from = [a.received.length, b.received.length];
      a.skip("MATCHING");
      b.skip("MATCHING");
      b.emit(oa.room, { attack: 2 });
      await Promise.all([a.next("MATCHING"), b.next("MATCHING")]);
      [a, b].forEach((client, i) => {
        const events = client.received.slice(from[i]).map((r) => r.event);
        assert.deepEqual(events.slice(0, 3), ["RESULTS", "UPDATERANKING", "MATCHING"], client.label);
        assert.equal(counters[i]?.writes, 1, `${client.label}: ${events.join(", ")}`);
      });
    } finally {
      a.close();
      b.close();
      await srv.close();
    }
  });
});
