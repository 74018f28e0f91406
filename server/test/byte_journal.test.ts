import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { ByteJournal, type JournalEvent } from "../src/byte_journal";

/** A deterministic event of varying size, with characters of one to four UTF-8 bytes. */
function event(n: number): JournalEvent {
  if (n % 97 === 0) return ["binary", Buffer.from([n & 255])];
  const name = ["Ana", "Zoë", "りょう", "🦊x"][n % 4] as string;
  return `2["E${n}",{"name":"${name.repeat(1 + ((n * 7) % 40))}"}]`;
}

describe("a socket's byte journal", () => {
  for (const { length, events } of [
    { length: 8, events: 5 },
    { length: 8, events: 8 },
    { length: 8, events: 9 },
    { length: 128, events: 5000 },
    { length: 1, events: 50 },
  ]) {
    it(`keeps exactly the last ${length} of ${events} events, in bounded memory`, () => {
      const journal = new ByteJournal(length);
      let maxLive = 0;
      for (let n = 1; n <= events; n++) {
        journal.push(event(n));
        let live = 0;
        for (let k = Math.max(1, n - length + 1); k <= n; k++) {
          const e = event(k);
          live += typeof e === "string" ? Buffer.byteLength(e) : 0;
        }
        maxLive = Math.max(maxLive, live);
      }
      assert.equal(journal.count, events);
      assert.equal(journal.kept, Math.min(events, length));
      for (let n = 0; n <= events + 1; n++) {
        const kept = n >= 1 && n <= events && n > events - length;
        assert.deepEqual(journal.get(n), kept ? event(n) : undefined, `event ${n}`);
      }
      // The buffer holds the kept events' bytes and at most half as much again (or its first kilobyte).
      assert.ok(journal.capacity <= Math.max(1024, Math.ceil(1.5 * (maxLive + 1024))), `capacity ${journal.capacity} for ${maxLive} live bytes`);
    });
  }
});
