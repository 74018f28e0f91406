import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { describe, it } from "node:test";
import { TestClient } from "./helpers";

const MAIN = join(__dirname, "..", "src", "main.js");

describe("the server process", () => {
  it("listens where the environment says, answers /health, logs JSON lines, stops cleanly on SIGTERM", async (t) => {
    const dataDir = mkdtempSync(join(tmpdir(), "janken-process-"));
    t.after(() => rmSync(dataDir, { recursive: true, force: true }));
    const child = spawn(process.execPath, [MAIN], {
      env: { ...process.env, HOST: "127.0.0.1", PORT: "0", JANKEN_LOG_LEVEL: "info", JANKEN_DATA_DIR: dataDir },
      stdio: ["ignore", "pipe", "pipe"],
    });
    const lines: Record<string, unknown>[] = [];
    const listening = new Promise<number>((resolve, reject) => {
      createInterface({ input: child.stdout }).on("line", (line) => {
        const record = JSON.parse(line) as Record<string, unknown>;
        lines.push(record);
        if (record.event === "server.listening") resolve(record.port as number);
      });
      child.once("exit", () => reject(new Error("exited before listening")));
    });
    const port = await listening;
    const url = `http://127.0.0.1:${port}`;
    const health = await fetch(`${url}/health`);
    assert.equal(health.status, 200);
    assert.equal(((await health.json()) as { status: string }).status, "ok");
    assert.equal((await fetch(`${url}/elsewhere`)).status, 404);

    const c = await TestClient.connect(url, "P");
    c.setupPublic();
    await c.next("MATCHING");
    const gone = new Promise<void>((resolve) => c.socket.once("disconnect", () => resolve()));
    child.kill("SIGTERM");
    const [code] = (await once(child, "exit")) as [number | null];
    assert.equal(code, 0);
    await gone;
    c.close();
    for (const record of lines) {
      assert.equal(typeof record.time, "string");
      assert.equal(typeof record.event, "string");
    }
    assert.ok(lines.some((l) => l.event === "public.join"));
    assert.ok(lines.some((l) => l.event === "server.closed"));
  });

  it("refuses a bad setting with a clear message", async () => {
    const child = spawn(process.execPath, [MAIN], { env: { ...process.env, PORT: "seventy" }, stdio: ["ignore", "pipe", "pipe"] });
    let err = "";
    child.stderr.on("data", (d: Buffer) => (err += d.toString()));
    const [code] = (await once(child, "exit")) as [number | null];
    assert.equal(code, 2);
    assert.match(err, /PORT must be an integer/);
  });
});
