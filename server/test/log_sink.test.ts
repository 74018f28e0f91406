import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { join } from "node:path";
import { describe, it } from "node:test";
import { createLogSink, type LogOutput } from "../src/log_sink";

const LOG = join(__dirname, "..", "src", "log.js");

/** An output that keeps what each write call was given. */
function recorder(): LogOutput & { writes: string[] } {
  const writes: string[] = [];
  return { writes, write: (text: string) => writes.push(text), on: () => undefined };
}

/** Runs a script against the built logger in a child process; resolves with its exit and output. */
async function child(script: string, onStdout?: (child: ReturnType<typeof spawn>) => void) {
  const proc = spawn(process.execPath, ["-e", `const { createLogger } = require(${JSON.stringify(LOG)});\n${script}`], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  proc.stdout.on("data", (d: Buffer) => (stdout += d.toString()));
  proc.stderr.on("data", (d: Buffer) => (stderr += d.toString()));
  onStdout?.(proc);
  const [code] = (await once(proc, "exit")) as [number | null];
  return { code, stdout, stderr };
}

describe("the log's output", () => {
  it("writes a turn's lines to stdout in one write, and a warning at once after the lines before it", async () => {
    const out = recorder();
    const err = recorder();
    const sink = createLogSink(out, err);
    for (let i = 0; i < 5; i++) sink(`info ${i}`, "info");
    assert.deepEqual(out.writes, [], "information waits for the end of the turn");
    sink("warned", "warn");
    assert.deepEqual(out.writes, ["info 0\ninfo 1\ninfo 2\ninfo 3\ninfo 4\n"]);
    assert.deepEqual(err.writes, ["warned\n"]);
    sink("later", "info");
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(out.writes.slice(1), ["later\n"]);
    // Many lines in one turn do not pile up without bound.
    for (let i = 0; i < 1000; i++) sink(`busy ${i}`, "debug");
    assert.ok(out.writes.length >= 5, `written ${out.writes.length} times`);
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(out.writes.slice(2).join("").split("\n").length - 1, 1000);
  });

  it("writes the lines still waiting when the process exits", async () => {
    const run = await child(`const log = createLogger("info"); for (let i = 0; i < 3; i++) log.info("line", { i }); process.exit(0);`);
    assert.equal(run.code, 0);
    assert.deepEqual(run.stdout.trim().split("\n").map((l) => (JSON.parse(l) as { i: number }).i), [0, 1, 2]);
  });

  it("keeps the process running when stdout's reader goes away", async () => {
    const run = await child(
      `const log = createLogger("info"); let n = 0;
       const t = setInterval(() => { log.info("tick", { n }); if (++n === 60) { clearInterval(t); process.exit(0); } }, 5);`,
      (proc) => proc.stdout?.once("data", () => proc.stdout?.destroy()),
    );
    assert.equal(run.code, 0, run.stderr);
    assert.doesNotMatch(run.stderr, /EPIPE/);
  });
});
