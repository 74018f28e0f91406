// One JSON object per line on stdout (warnings and errors on stderr), so the log can be
// read by people and filtered by tools alike.

import type { LogLevel } from "./config";
import { createLogSink, type LogSink } from "./log_sink";

const RANK: Record<LogLevel, number> = { debug: 10, info: 20, warn: 30, error: 40, silent: 100 };

export type LogFields = Record<string, unknown>;

export interface Logger {
  debug(event: string, fields?: LogFields): void;
  info(event: string, fields?: LogFields): void;
  warn(event: string, fields?: LogFields): void;
  error(event: string, fields?: LogFields): void;
}

export type { LogSink };

/** The process's own stdout and stderr, shared by every logger that names no other sink. */
let processSink: LogSink | undefined;

export function createLogger(level: LogLevel, sink: LogSink = (processSink ??= createLogSink())): Logger {
  const threshold = RANK[level];
  const write = (at: LogLevel, event: string, fields?: LogFields): void => {
    if (RANK[at] < threshold) return;
    const record: LogFields = { time: new Date().toISOString(), level: at, event, ...fields };
    let line: string;
    try {
      line = JSON.stringify(record, (_key, value: unknown) =>
        value instanceof Error ? { name: value.name, message: value.message, stack: value.stack } : value,
      );
    } catch {
      line = JSON.stringify({ time: record.time, level: at, event, note: "fields not serializable" });
    }
    sink(line, at);
  };
  return {
    debug: (e, f) => write("debug", e, f),
    info: (e, f) => write("info", e, f),
    warn: (e, f) => write("warn", e, f),
    error: (e, f) => write("error", e, f),
  };
}
