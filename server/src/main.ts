// Entry point: settings from the environment, listen, and a clean stop on SIGTERM/SIGINT.

import { ConfigError, readConfig } from "./config";
import { newNodeId } from "./cluster";
import { createLogger } from "./log";
import { createJankenServer } from "./server";
import { SharedState } from "./shared";
import { webSettingsFromEnv } from "./web_app";
import { openServiceApi } from "./service/open";
import { serviceSettingsFromEnv } from "./service/settings";

async function main(): Promise<void> {
  let config;
  let serviceSettings;
  try {
    config = readConfig(process.env);
    webSettingsFromEnv(process.env); // the browser build's settings, checked before listening
    serviceSettings = serviceSettingsFromEnv(process.env);
  } catch (error) {
    if (error instanceof ConfigError) {
      process.stderr.write(JSON.stringify({ time: new Date().toISOString(), level: "error", event: "config.invalid", message: error.message }) + "\n");
      process.exit(2);
    }
    throw error;
  }
  const log = createLogger(config.logLevel);
  let shared: SharedState | undefined;
  if (config.redisUrl) {
    // A node may start before Redis: it says so in the log and in /health, and refuses sessions
    // until Redis answers.
    shared = new SharedState(config.redisUrl, newNodeId(), log);
  }
  let api;
  try {
    // The game service's store: SQLite in the data folder, or the cluster's Redis.
    api = openServiceApi(config, serviceSettings, log);
  } catch (error) {
    log.error("service.store_failed", { error, dataDir: serviceSettings.dataDir });
    process.exit(1);
  }
  const server = createJankenServer(config, log, undefined, shared, undefined, api);

  let stopping = false;
  const stop = (signal: string): void => {
    if (stopping) return;
    stopping = true;
    log.info("server.stopping", { signal });
    // A stuck close must not keep the process alive for ever.
    setTimeout(() => {
      log.error("server.stop_timeout", {});
      process.exit(1);
    }, 5000).unref();
    // A node that stops on purpose gives up its lease: another node takes its games over at once.
    void server
      .close()
      .then(() => shared?.leave())
      .catch((error: unknown) => log.warn("server.leave_failed", { error }))
      .then(() => process.exit(0));
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
  process.on("uncaughtException", (error) => {
    log.error("process.uncaught", { error });
  });
  process.on("unhandledRejection", (error) => {
    log.error("process.unhandled_rejection", { error });
  });

  try {
    await server.listen();
  } catch (error) {
    log.error("server.listen_failed", { error, host: config.host, port: config.port });
    process.exit(1);
  }
}

void main();
