// `npm run cluster`: N nodes of one cluster on this machine behind a sticky balancer. The primary
// process listens on PORT and hands every connection to a worker (the same worker for every
// request of one Socket.IO session, so that long-polling works); each worker is a full node of
// the cluster on REDIS_URL. A worker that dies is started again; its games are taken over by the
// others meanwhile.

import cluster from "node:cluster";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { setupMaster, setupWorker } from "@socket.io/sticky";
import { newNodeId } from "./cluster";
import { ConfigError, readConfig } from "./config";
import { createLogger } from "./log";
import { createJankenServer } from "./server";
import { openServiceApi } from "./service/open";
import { serviceSettingsFromEnv } from "./service/settings";
import { SharedState } from "./shared";

function fail(message: string, code: number): never {
  process.stderr.write(JSON.stringify({ time: new Date().toISOString(), level: "error", event: "config.invalid", message }) + "\n");
  process.exit(code);
}

function settings() {
  try {
    const config = readConfig(process.env);
    if (!config.redisUrl) fail("npm run cluster needs REDIS_URL (redis://host:port): the nodes share their state there", 2);
    const raw = process.env.JANKEN_NODES?.trim() || "2";
    const nodes = Number(raw);
    if (!Number.isInteger(nodes) || nodes < 1 || nodes > 64) fail(`JANKEN_NODES must be an integer in [1, 64], got "${raw}"`, 2);
    return { config, nodes, redisUrl: config.redisUrl };
  } catch (error) {
    if (error instanceof ConfigError) fail(error.message, 2);
    throw error;
  }
}

function primary(): void {
  const { config, nodes } = settings();
  const log = createLogger(config.logLevel);
  const http = createServer();
  setupMaster(http, { loadBalancingMethod: "least-connection" });
  // The balancer hands raw request bytes to the workers: Buffers must cross as Buffers.
  cluster.setupPrimary({ serialization: "advanced" });
  let stopping = false;
  const fork = (): void => void cluster.fork();
  cluster.on("exit", (worker, code, signal) => {
    if (stopping) return;
    log.warn("cluster.worker_exit", { worker: worker.id, code, signal });
    setTimeout(fork, 500).unref();
  });
  http.listen(config.port, config.host, () => {
    log.info("server.listening", { host: config.host, port: (http.address() as AddressInfo).port, path: config.path, nodes });
    for (let i = 0; i < nodes; i++) fork();
  });
  const stop = (signal: string): void => {
    if (stopping) return;
    stopping = true;
    log.info("cluster.stopping", { signal });
    for (const worker of Object.values(cluster.workers ?? {})) worker?.kill("SIGTERM");
    http.close();
    setTimeout(() => process.exit(0), 6000).unref();
    cluster.on("exit", () => {
      if (Object.keys(cluster.workers ?? {}).length === 0) process.exit(0);
    });
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
}

function worker(): void {
  const { config, redisUrl } = settings();
  const log = createLogger(config.logLevel);
  const shared = new SharedState(redisUrl, newNodeId(), log);
  // Every worker serves the game service on the cluster's Redis.
  const server = createJankenServer(config, log, undefined, shared, undefined, openServiceApi(config, serviceSettingsFromEnv(process.env), log));
  setupWorker(server.io);
  server.cluster?.start();
  log.info("cluster.worker_ready", { node: shared.nodeId, pid: process.pid });
  let stopping = false;
  const stop = (): void => {
    if (stopping) return;
    stopping = true;
    setTimeout(() => process.exit(1), 5000).unref();
    void server
      .close()
      .then(() => shared.leave())
      .catch(() => undefined)
      .then(() => process.exit(0));
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", () => undefined); // the primary decides
  process.on("uncaughtException", (error) => log.error("process.uncaught", { error }));
}

if (cluster.isPrimary) primary();
else worker();
