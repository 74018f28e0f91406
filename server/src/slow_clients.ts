// The HTTP listener against clients that open connections and then dribble (or never send) their
// request: each request must arrive whole within a few seconds, one client address may hold only
// so many connections, and the process never accepts more connections than its file descriptors
// allow, keeping some for Redis, its files and the balancer's /health checks.

import { readFileSync } from "node:fs";
import type { Server as HttpServer } from "node:http";
import type { Socket } from "node:net";
import type { Config } from "./config";
import { ThrottledWarning } from "./limits";
import type { Logger } from "./log";
import type { Clock } from "./peer";

/** File descriptors kept free of client connections. */
const RESERVED_DESCRIPTORS = 128;

/** The soft limit of open files of this process, when the system tells it (Linux). */
export function openFilesLimit(): number | undefined {
  try {
    const line = readFileSync("/proc/self/limits", "utf8").split("\n").find((l) => l.startsWith("Max open files"));
    const soft = line?.split(/\s{2,}/)[1];
    const value = Number(soft);
    return Number.isFinite(value) && value > 0 ? value : undefined;
  } catch {
    return undefined;
  }
}

export function guardAgainstSlowClients(http: HttpServer, config: Config, log: Logger, clock: Clock): void {
  http.headersTimeout = config.httpRequestTimeoutMs;
  http.requestTimeout = config.httpRequestTimeoutMs;
  const files = openFilesLimit();
  if (files !== undefined) http.maxConnections = Math.max(64, files - RESERVED_DESCRIPTORS);

  const refused = new ThrottledWarning(log, "address.limited", config.limitWarningMs, clock);
  const dropped = new ThrottledWarning(log, "http.connections_full", config.limitWarningMs, clock);
  const failed = new ThrottledWarning(log, "http.accept_failed", config.limitWarningMs, clock);
  // Out of descriptors (EMFILE) or another failed accept: the listener goes on; say so now and then.
  http.on("error", (error: NodeJS.ErrnoException) => failed.warn({ code: error.code, message: error.message }));
  http.on("drop", () => dropped.warn({ limit: http.maxConnections }));

  // Behind our own balancer every connection comes from it: the balancer limits its sources.
  if (config.trustProxy) return;
  const open = new Map<string, number>();
  http.on("connection", (socket: Socket) => {
    const address = socket.remoteAddress ?? "";
    const held = open.get(address) ?? 0;
    if (held >= config.maxSocketsPerAddress) {
      refused.warn({ address, reason: "sockets", limit: config.maxSocketsPerAddress });
      socket.destroy();
      return;
    }
    open.set(address, held + 1);
    socket.once("close", () => {
      const left = (open.get(address) ?? 1) - 1;
      if (left > 0) open.set(address, left);
      else open.delete(address);
    });
  });
}
