// Where the log's lines go: stdout for information, stderr for warnings and errors.
//
// On Linux a write to a pipe or a file is a system call made there and then, and a busy server
// logs a few lines for every game it plays: each one its own write cost a sixth of the process's
// time. Lines for stdout wait here until the end of the event loop's turn and leave in one write
// (at once when many are waiting). A warning or an error is written at once, after the lines
// before it, so nothing that tells why a process stopped waits behind it; the lines still waiting
// when the process exits are written before it goes. A reader that has gone away (a closed pipe)
// ends the log's output instead of turning every later line into an error.

import { writeSync } from "node:fs";
import type { LogLevel } from "./config";

/** Where a sink writes: process.stdout and process.stderr, or streams standing in for them. */
export interface LogOutput {
  write(text: string): unknown;
  on(event: "error", listener: (error: Error) => void): unknown;
  fd?: number;
}

export type LogSink = (line: string, level: LogLevel) => void;

/** Lines waiting at most: past this many they are written without waiting for the turn's end. */
const MAX_WAITING = 256;

export function createLogSink(out: LogOutput = process.stdout, err: LogOutput = process.stderr): LogSink {
  let waiting: string[] = [];
  let due = false;
  const broken = new Set<LogOutput>();
  for (const stream of [out, err]) stream.on("error", () => broken.add(stream));
  const send = (stream: LogOutput, text: string): void => {
    if (broken.has(stream)) return;
    try {
      stream.write(text);
    } catch {
      broken.add(stream);
    }
  };
  const flush = (): void => {
    due = false;
    if (waiting.length === 0) return;
    const text = waiting.join("");
    waiting = [];
    send(out, text);
  };
  process.on("exit", () => {
    if (waiting.length === 0 || broken.has(out)) return;
    const text = waiting.join("");
    waiting = [];
    try {
      if (typeof out.fd === "number") writeSync(out.fd, text);
      else out.write(text);
    } catch {
      // nowhere left to write
    }
  });
  return (line, level) => {
    if (level === "warn" || level === "error") {
      flush();
      send(err, line + "\n");
      return;
    }
    waiting.push(line + "\n");
    if (waiting.length >= MAX_WAITING) flush();
    else if (!due) {
      due = true;
      setImmediate(flush);
    }
  };
}
