// The order of a player's events when several nodes send them: an early one waits for those before
// it, a lost one is read from the journal, nothing goes out twice.

import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { DeliveryOrder, type Numbered } from "../src/delivery_order";
import { createLogger } from "../src/log";

/** Event n of socket "s": its name and offset. */
const ev = (n: number): unknown[] => [`E${n}`, `node.${n}`];

function setUp(journal: Numbered[] = []): { order: DeliveryOrder; sent: string[]; until: (count: number) => Promise<void> } {
  const sent: string[] = [];
  const waiters: (() => void)[] = [];
  const order = new DeliveryOrder(
    () => Promise.resolve(journal),
    (_sid, data) => {
      sent.push(data[0] as string);
      for (const wake of waiters.splice(0)) wake();
    },
    () => true,
    5,
    createLogger("silent"),
  );
  const until = async (count: number): Promise<void> => {
    // The order's own timers do not keep a process alive.
    const alive = setInterval(() => undefined, 1000);
    while (sent.length < count) await new Promise<void>((resolve) => waiters.push(resolve));
    clearInterval(alive);
  };
  return { order, sent, until };
}

describe("a player's events in journal order", () => {
  it("delivers in order whatever the arrival order, and an early event waits for the ones before it", () => {
    const { order, sent } = setUp();
    order.opened("s");
    order.accept("s", 1, ev(1));
    order.accept("s", 3, ev(3));
    assert.deepEqual(sent, ["E1"]);
    order.accept("s", 2, ev(2));
    assert.deepEqual(sent, ["E1", "E2", "E3"]);
    order.accept("s", 2, ev(2)); // a late copy
    assert.deepEqual(sent, ["E1", "E2", "E3"]);
    order.closed("s");
  });

  it("reads an event that never comes from the journal, and drops its copy when it comes after all", async () => {
    const { order, sent, until } = setUp([1, 2, 3].map((n) => ({ seq: n, data: ev(n) })));
    order.opened("s");
    order.accept("s", 1, ev(1));
    order.accept("s", 3, ev(3));
    await until(3);
    assert.deepEqual(sent, ["E1", "E2", "E3"]);
    order.accept("s", 2, ev(2));
    assert.deepEqual(sent, ["E1", "E2", "E3"]);
    order.closed("s");
  });

  it("a resumed socket goes on after what the client got back, and gets what was written meanwhile", async () => {
    const { order, sent, until } = setUp([1, 2, 3, 4].map((n) => ({ seq: n, data: ev(n) })));
    // The client got events up to 2 back; 3 was written before the socket joined this node.
    order.resumed("s", 2, ["node.1", "node.2"]);
    order.opened("s");
    order.accept("s", 2, ev(2));
    order.accept("s", 4, ev(4));
    await until(2);
    assert.deepEqual(sent, ["E3", "E4"]);
    order.closed("s");
  });
});
