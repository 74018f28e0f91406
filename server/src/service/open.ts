// The game service as the server runs it: the store its settings name, the rules, the routes.

import type { Config } from "../config";
import type { Logger } from "../log";
import { GameService } from "./game_service";
import { openRedisStore } from "./redis_store";
import { createServiceApi, type ServiceApi } from "./routes";
import type { ServiceSettings } from "./settings";
import { openSqliteStore } from "./sqlite_store";
import type { GameStore } from "./store";

export function openStore(config: Config, settings: ServiceSettings): GameStore {
  return config.redisUrl ? openRedisStore(config.redisUrl) : openSqliteStore(settings.dataDir);
}

export function openServiceApi(config: Config, settings: ServiceSettings, log: Logger, store = openStore(config, settings)): ServiceApi {
  const service = new GameService(store, settings.transferCodeTtlMs);
  log.info("service.store", { kind: store.kind, ...(store.kind === "sqlite" ? { dataDir: settings.dataDir } : {}) });
  return createServiceApi(service, { settings, log, maxNameLength: config.maxNameLength, trustProxy: config.trustProxy });
}
