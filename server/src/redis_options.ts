// Where Redis is, from REDIS_URL: one server (redis://, rediss://), or a master found through
// Redis Sentinel (redis+sentinel://[:password@]host:port[,host:port...]/master-name), which
// ioredis asks for the current master on every (re)connection, so a failover needs no restart.

import type { RedisOptions } from "ioredis";

export interface RedisTarget {
  /** A URL for ioredis, or undefined when the options alone name the servers (Sentinel). */
  url: string | undefined;
  options: RedisOptions;
  /** For the logs: hosts and ports, never a password. */
  address: string;
}

const SENTINEL = /^redis\+sentinel:\/\//;

export function isRedisUrl(value: string): boolean {
  return /^rediss?:\/\//.test(value) || SENTINEL.test(value);
}

export function redisTarget(url: string): RedisTarget {
  if (!SENTINEL.test(url)) {
    let address = "(unreadable REDIS_URL)";
    try {
      const parsed = new URL(url);
      address = `${parsed.hostname}:${parsed.port || "6379"}`;
    } catch {
      // ioredis says what is wrong with it when it connects.
    }
    return { url, options: {}, address };
  }
  // host:port lists are not URLs to the URL parser: read the parts by hand.
  const rest = url.replace(SENTINEL, "");
  const at = rest.lastIndexOf("@");
  const credentials = at >= 0 ? rest.slice(0, at) : "";
  const [hosts = "", name = "", ...extra] = rest.slice(at + 1).split("/");
  if (!name || extra.some((part) => part !== "")) {
    throw new Error("REDIS_URL with redis+sentinel:// must name the master: redis+sentinel://host:port[,host:port]/name");
  }
  const sentinels = hosts.split(",").map((entry) => {
    const match = /^\[?([^\]]+?)\]?(?::(\d+))?$/.exec(entry.trim());
    if (!match) throw new Error(`REDIS_URL: unreadable sentinel "${entry}"`);
    return { host: match[1] as string, port: match[2] ? Number(match[2]) : 26379 };
  });
  const password = credentials.includes(":") ? decodeURIComponent(credentials.slice(credentials.indexOf(":") + 1)) : "";
  return {
    url: undefined,
    // The same password for the master and the Sentinels, when there is one.
    options: { sentinels, name: decodeURIComponent(name), ...(password ? { password, sentinelPassword: password } : {}) },
    address: `${decodeURIComponent(name)} via sentinels ${sentinels.map((s) => `${s.host}:${s.port}`).join(",")}`,
  };
}
