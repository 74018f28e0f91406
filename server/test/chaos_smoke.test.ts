// A short chaos run without faults: a 3-node cluster behind the shipped haproxy configuration,
// a Redis master with a replica and Sentinel, 300 official clients from addresses of their own,
// some of them ending their runs between two games. Every invariant the long run checks must hold
// (one winner seen alike by both players, no player in two games, totals equal to the games
// seen, one champion per tournament). The run stops by itself; the test stops it if it does not.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { it } from "node:test";
import { exited } from "./cluster_harness";

const CHAOS = join(__dirname, "..", "chaos", "chaos.js");

it("a short chaos run without faults shows no anomaly", async () => {
  const child = spawn(process.execPath, [CHAOS], {
    env: {
      ...process.env,
      CHAOS_SECONDS: "25", CHAOS_PLAYERS: "300", CHAOS_FAULTS: "none", CHAOS_LEAVE_CHANCE: "0.1",
      CHAOS_SETTLE_MS: "1000", CHAOS_FINISH_MS: "15000",
    },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let output = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (chunk: string) => {
    output += chunk;
  });
  // The run takes about 45 s; one that hangs is stopped (and stops what it started).
  const bound = setTimeout(() => child.kill("SIGTERM"), 100_000);
  const code = await exited(child);
  clearTimeout(bound);
  const at = output.indexOf("chaos run:");
  const report = at < 0 ? output : output.slice(at);
  assert.match(report, /anomalies: 0\n/, report);
  assert.equal(code, 0, report);
});
