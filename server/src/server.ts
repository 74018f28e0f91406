// The HTTP server with its /health answer, the Socket.IO server on top of it, and the routing
// of every client event to public play or to the private rooms, behind the per-socket limits.

import { createServer, type IncomingMessage, type Server as HttpServer, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { Server as IoServer, type Socket } from "socket.io";
import { ClusterNode, type LocalGame } from "./cluster";
import type { Config } from "./config";
import { HandshakeGate } from "./handshakes";
import { guardAgainstSlowClients } from "./slow_clients";
import { clientAddress, Limits, ThrottledWarning, type Caller } from "./limits";
import type { Logger } from "./log";
import { systemClock, type Clock, type Guard, type Peer } from "./peer";
import { PrivateRooms } from "./private";
import { PublicArena } from "./public";
import { Rng } from "./random";
import { ConnectionType, ErrorCodes, Events } from "./rules";
import { createJournalAdapter, type Journal } from "./journal_adapter";
import { JOURNAL_KEY_PREFIX, SESSION_KEY_PREFIX, type SharedState } from "./shared";
import { createRecoveryAdapter } from "./recovery_adapter";
import { parseSetup, type Setup } from "./validate";
import { batchWrites } from "./write_batching";
import { createWebApp, webSettingsFromEnv, type WebSettings } from "./web_app";
import type { ServiceApi } from "./service/routes";

/**
 * Disconnect reasons after which Socket.IO keeps the session for recovery: the transport was lost,
 * not closed on purpose by either side. Any other reason is a deliberate leave.
 */
const DROPPED_REASONS: ReadonlySet<string> = new Set([
  "transport error", "transport close", "forced close", "ping timeout", "server shutting down", "forced server close",
]);

/** Socket.IO CONNECT packets one Engine.IO connection may send (the game sends one). */
const MAX_CONNECTS_PER_CONNECTION = 4;

/** What this file uses of an Engine.IO connection beyond the handshake gate's needs. */
interface EngineConnection {
  on(event: "packet", listener: (packet: { type: string; data?: unknown }) => void): unknown;
}

/**
 * Our hold on a dropped player outlasts Socket.IO's own by this much, so that a connection that
 * Socket.IO still recovers always finds its game state.
 */
const HOLD_MARGIN_MS = 2000;

export interface JankenServer {
  readonly http: HttpServer;
  readonly io: IoServer;
  readonly publicArena: PublicArena;
  readonly privateRooms: PrivateRooms;
  readonly limits: Limits;
  readonly cluster: ClusterNode | undefined;
  readonly api: ServiceApi | undefined;
  /** Starts listening; resolves with the port actually bound (PORT=0 picks a free one). */
  listen(): Promise<number>;
  /** Disconnects every client, stops every timer and closes the listener. */
  close(): Promise<void>;
}

/**
 * The game server. With `shared` (REDIS_URL) it is one node of a cluster: emits and recoverable
 * sessions go through the Redis Streams adapter, and the shared state lives in Redis.
 * `webSettings` say where the browser build is, served at "/". `api` is the game service
 * (accounts, leaderboards, achievements) under /api/v1, and the end of a signed-in public run.
 */
export function createJankenServer(
  config: Config,
  log: Logger,
  clock: Clock = systemClock,
  shared?: SharedState,
  webSettings: WebSettings = webSettingsFromEnv(process.env),
  api?: ServiceApi,
): JankenServer {
  const started = clock.now();
  const guard: Guard = (what, body) => {
    try {
      body();
    } catch (error) {
      log.error("handler.error", { where: what, error });
    }
  };

  const web = createWebApp(webSettings, log); // the browser build at "/"
  const handshakes = new HandshakeGate(
    config.maxHandshakesPerAddress, config.maxHandshakes, config.trustProxy, config.connectTimeoutMs,
    new ThrottledWarning(log, "address.limited", config.limitWarningMs, clock),
  );
  // Request time-outs are checked every second, not every 30 s.
  const http = createServer({ connectionsCheckingInterval: 1000 }, (req: IncomingMessage, res: ServerResponse) => {
    const url = (req.url ?? "").split("?")[0];
    if (url === "/health" && (req.method === "GET" || req.method === "HEAD")) {
      const redisDown = shared !== undefined && !shared.isUp;
      const body = JSON.stringify({
        status: redisDown ? "degraded" : "ok",
        ...(shared ? { node: shared.nodeId, redis: shared.health } : {}),
        uptimeSeconds: Math.round((clock.now() - started) / 1000),
        rssBytes: process.memoryUsage.rss(),
        connections: io.engine.clientsCount,
        publicPlayers: publicArena.playerCount,
        publicGames: publicArena.gameCount,
        rooms: privateRooms.roomCount,
      });
      res.writeHead(redisDown ? 503 : 200, { "content-type": "application/json", "cache-control": "no-store" });
      res.end(req.method === "HEAD" ? undefined : body);
      return;
    }
    if (api?.handle(req, res)) return;
    if (web.handle(req, res)) return;
    res.writeHead(404, { "content-type": "application/json" });
    res.end(JSON.stringify({ error: "not found" }));
  });

  guardAgainstSlowClients(http, config, log, clock);

  const io = new IoServer(http, {
    path: config.path,
    transports: ["polling", "websocket"],
    maxHttpBufferSize: config.maxMessageBytes,
    serveClient: false,
    // A dropped client that reconnects within the grace period gets its socket id, its rooms and
    // the events it missed back; the game state is keyed by that id and waits for it.
    connectionStateRecovery: { maxDisconnectionDuration: config.graceMs, skipMiddlewares: false },
    // A session must join the game within a few seconds of its handshake, and only so many may
    // be waiting to (per address and in all). The gate closes a late one itself, at once; this
    // is Socket.IO's own backstop, which would leave a long-polling session waiting for its
    // client's next request.
    connectTimeout: config.connectTimeoutMs + 1000,
    allowRequest: (req, callback) => callback(null, handshakes.allow(req)),
    // One process keeps a short journal per socket (a cluster node's adapter is set below).
    ...(shared ? {} : { adapter: createRecoveryAdapter({ journalLength: config.journalLength, graceMs: config.graceMs }) }),
    // In a cluster the handshake names its session in a cookie, for balancers that stick on it.
    ...(shared ? { cookie: { name: "io", path: "/", httpOnly: true, sameSite: "lax" as const } } : {}),
  });
  batchWrites(io);
  const badPackets = new ThrottledWarning(log, "socket.bad_packet", config.limitWarningMs, clock);
  const connectFlood = new ThrottledWarning(log, "address.limited", config.limitWarningMs, clock);
  io.engine.on("connection", (engineSocket: Parameters<HandshakeGate["opened"]>[0] & EngineConnection) => {
    handshakes.opened(engineSocket);
    // A client joins the game's one namespace once per connection; a connection that keeps
    // asking (each ask is answered, none is a message the rate limit sees) is closed.
    let connects = 0;
    engineSocket.on("packet", (packet) => {
      if (packet.type !== "message" || typeof packet.data !== "string" || !packet.data.startsWith("0")) return;
      connects += 1;
      if (connects <= MAX_CONNECTS_PER_CONNECTION) return;
      connectFlood.warn({ address: clientAddress({ address: engineSocket.request.socket.remoteAddress ?? "", headers: engineSocket.request.headers }, config.trustProxy), reason: "namespace connects" });
      engineSocket.close(true);
    });
  });
  /** Connections closed because their player came back on a newer one: no leave, nothing forgotten. */
  const displacedSockets = new WeakSet<Socket>();
  const displace = (id: string): void => {
    const socket = io.of("/").sockets.get(id);
    if (!socket) return;
    displacedSockets.add(socket);
    log.info("session.displaced", { socket: id });
    socket.disconnect(true);
  };
  let journal: Journal | undefined;
  if (shared) {
    const journaled = createJournalAdapter(shared.redis, {
      nodeId: shared.nodeId,
      streamName: "janken:stream",
      streamMaxLen: config.streamMaxLen,
      sessionKeyPrefix: SESSION_KEY_PREFIX,
      journalKeyPrefix: JOURNAL_KEY_PREFIX,
      journalLength: config.journalLength,
      waitReplicas: config.redisWaitReplicas,
      journalTtlMs: config.graceMs + HOLD_MARGIN_MS,
      sessionTtlMs: config.graceMs,
      heartbeatTimeoutMs: config.leaseMs,
      displaced: displace,
      fence: () => shared.fence(),
      reachable: () => shared.isUp,
      fenced: () => shared.notifyFenced(),
      grouped: (name, args, numberOfKeys) => shared.grouped(name, args, numberOfKeys),
      groupable: (name, lua) => shared.defineGroupable(name, lua),
      sessionLost: (sid) => {
        displace(sid);
        unhold(sid);
        guard("disconnect", () => cluster?.leave(sid));
      },
    }, log);
    journal = journaled.journal;
    const written = journaled.journal;
    shared.onBeforeCommit(() => written.flush());
    shared.onUpDown((up) => {
      if (!up) written.deliverWaiting();
    });
    io.adapter(journaled.adapter);
    // Without Redis a node cannot share anything: new sessions are refused with a clear error
    // (the client's connect_error) until Redis is back.
    io.use((socket, next) => {
      if (!shared.isUp) {
        next(Object.assign(new Error(ErrorCodes.SERVER_UNAVAILABLE), { data: { code: ErrorCodes.SERVER_UNAVAILABLE } }));
        return;
      }
      // Nor before it holds a lease (a moment after Redis answers): nothing it wrote would be taken.
      // The connections of one address count across the cluster.
      shared.leaseHeld().then(() => shared.admit(clientAddress(socket.handshake, config.trustProxy), config.maxConnectionsPerAddress)).then(
        (admitted) => {
          clusterAdmission.set(socket, admitted ? "counted" : "refused");
          next();
        },
        (error: unknown) => {
          log.warn("address.admit_failed", { error });
          next();
        },
      );
    });
  }
  /** In a cluster: whether the cluster counted a connection for its address, or refused it. */
  const clusterAdmission = new WeakMap<Socket, "counted" | "refused">();
  /** Players whose connection dropped, with the timer that ends their hold. */
  const held = new Map<string, NodeJS.Timeout>();
  /** Connections that asked to resume a session the server no longer has. */
  const lostSessions = new WeakSet<Socket>();

  /** A player's messages go through the adapter, so they reach its socket on any node. */
  const peerFor = (id: string): Peer => ({
    id,
    emit: (event, payload) => (payload === undefined ? io.to(id).emit(event) : io.to(id).emit(event, payload)),
  });
  const rng = new Rng(config.seed);
  let cluster: ClusterNode | undefined;
  /**
   * Games of these players belong to another node now: their connections here are closed (the
   * transport only, as a lost line), so that their clients resume and reach the new owner.
   */
  const resumeElsewhere = (ids: string[]): number => {
    let closed = 0;
    for (const id of ids) {
      unhold(id);
      const socket = io.of("/").sockets.get(id);
      if (!socket) continue;
      displacedSockets.add(socket);
      socket.conn.close();
      closed += 1;
    }
    return closed;
  };
  const serviceFailed = (what: string) => (error: unknown) => log.warn(what, { error });
  const publicArena = new PublicArena(config, rng, log, clock, guard, shared && {
    state: shared,
    peer: peerFor,
    local: (id) => io.of("/").sockets.has(id),
    left: (id) => cluster?.leaveElsewhere(id),
    elsewhere: (id, what) => cluster?.passOn(id, what),
    lost: resumeElsewhere,
  }, api && {
    knockout: (account, kos) => void api.service.knockout(account, kos).catch(serviceFailed("service.knockout_failed")),
    ended: (account, totals) =>
      void api.service.onlineRunEnded(account, totals.floor, totals.kos).catch(serviceFailed("service.run_board_failed")),
  });
  const privateRooms = new PrivateRooms(config, rng, log, clock, guard, shared && { state: shared, peer: peerFor, lost: resumeElsewhere });
  const limits = new Limits(config, log, clock);

  const leaveGame = (id: string): void => {
    publicArena.disconnect(id);
    privateRooms.leave(id);
  };

  const hold = (id: string): void => {
    const previous = held.get(id);
    if (previous) clearTimeout(previous);
    held.set(
      id,
      clock.setTimeout(() => {
        held.delete(id);
        const expire = (): void => {
          log.info("session.expired", { socket: id });
          guard("expire", () => (cluster ? cluster.leave(id) : leaveGame(id)));
        };
        if (!cluster) {
          expire();
          return;
        }
        // The player may be back on another node without word of it reaching this one: every
        // node is asked (and answers) before the run or seat is let go.
        io.in(id).fetchSockets().then(
          (sockets) => (sockets.length > 0 ? log.info("session.back_elsewhere", { socket: id }) : expire()),
          () => expire(),
        );
      }, config.graceMs + HOLD_MARGIN_MS),
    );
  };

  const unhold = (id: string): void => {
    const timer = held.get(id);
    if (timer) clearTimeout(timer);
    held.delete(id);
  };

  /** An event of a player whose game this node owns; false when no game here took it. */
  const dispatch = (id: string, event: string, payload: unknown): boolean => {
    if (event === Events.ENDSESSION) {
      const had = publicArena.has(id);
      publicArena.endSession(id);
      return had;
    }
    if (publicArena.attack(id, event, payload)) return true;
    if (!privateRooms.has(id)) return false;
    privateRooms.message(id, event, payload);
    return true;
  };

  const localGame: LocalGame = {
    has: (id) => publicArena.has(id) || privateRooms.has(id),
    dispatch,
    join: (id, setup) => privateRooms.setup(peerFor(id), setup),
    away: (id) => {
      publicArena.away(id);
      privateRooms.away(id);
    },
    back: (id) => {
      publicArena.back(id);
      privateRooms.back(id);
    },
    leave: leaveGame,
    takeOver: (runs, rooms, absent) => {
      publicArena.takeOver(runs, absent);
      for (const room of rooms) privateRooms.takeOver(room, absent);
      for (const id of absent) hold(id);
    },
    displace,
    lostLease: () => {
      const ids = [...publicArena.ids(), ...privateRooms.memberIds()];
      journal?.discardPending();
      publicArena.dispose();
      privateRooms.dispose();
      const closed = resumeElsewhere(ids);
      log.warn("node.games_released", { players: ids.length, closed });
    },
    releaseRuns: (ids) => {
      publicArena.adoptedElsewhere(ids);
    },
    unhold,
  };
  if (shared) cluster = new ClusterNode(io, shared, localGame, config.leaseMs, log, clock, guard);

  const startGame = (socket: Socket, caller: Caller, setup: Setup): void => {
    if (setup.connectionType === ConnectionType.PUBLIC) {
      publicArena.join(peerFor(socket.id), setup);
    } else if (setup.room.kind === "create" && !limits.mayCreateRoom(caller)) {
      socket.emit(Events.JKERROR, { code: ErrorCodes.SERVER_FULL });
    } else if (setup.room.kind !== "create" && !limits.mayJoinRoom(caller)) {
      // Room codes are not to be guessed: an address tries only so many a minute.
      socket.emit(Events.JKERROR, { code: ErrorCodes.SERVER_FULL });
    } else if (cluster && setup.room.kind === "join" && !privateRooms.hasRoom(setup.room.code)) {
      cluster.join(socket.id, setup, setup.room.code, () => socket.emit(Events.JKERROR, { code: ErrorCodes.ROOM_NO_EXISTS }));
    } else {
      privateRooms.setup(peerFor(socket.id), setup);
    }
  };

  const sessionLost = (socket: Socket): void => {
    socket.emit(Events.SESSIONLOST, { code: ErrorCodes.SESSION_LOST });
  };

  /**
   * Connections whose SETUP is starting or has started a game: a second SETUP changes nothing
   * (its answer may come from another node, later). A refusal (JKERROR) or the end of a run
   * (ENDSESSION) lets the player start again.
   */
  const settingUp = new WeakSet<Socket>();

  /** A valid SETUP of a connection that has no game yet. */
  const beginSetup = (socket: Socket, caller: Caller, setup: Setup): void => {
    if (!shared) {
      startGame(socket, caller, setup);
      return;
    }
    // A recovered connection may have its run or seat on another node: its SETUP changes nothing.
    shared.known(socket.id).then(
      (known) => guard("setup", () => {
        if (!known && socket.connected && !localGame.has(socket.id)) startGame(socket, caller, setup);
      }),
      (error: unknown) => log.warn("setup.failed", { socket: socket.id, error }),
    );
  };

  const onEvent = (socket: Socket, caller: Caller, event: string, payload: unknown): void => {
    if (event === Events.SETUP) {
      // No silent fresh start for a client that believes it is resuming: it must open a new connection.
      if (lostSessions.has(socket)) {
        sessionLost(socket);
        return;
      }
      if (publicArena.has(socket.id) || privateRooms.has(socket.id) || settingUp.has(socket)) return;
      const setup = parseSetup(payload, config.maxNameLength);
      if (!setup) {
        log.debug("setup.invalid", { socket: socket.id });
        return;
      }
      settingUp.add(socket);
      if (setup.token !== undefined && api) {
        // A signed-in player: its run's end goes on the online boards of its account. A token the
        // store does not know plays as a guest.
        const token = setup.token;
        delete setup.token;
        api.service.account(token).then(
          (account) => guard("setup", () => {
            if (account) setup.account = account.playerId;
            if (socket.connected && !publicArena.has(socket.id) && !privateRooms.has(socket.id)) beginSetup(socket, caller, setup);
          }),
          (error: unknown) => {
            log.warn("setup.account_failed", { socket: socket.id, error });
            if (socket.connected) guard("setup", () => beginSetup(socket, caller, setup));
          },
        );
        return;
      }
      beginSetup(socket, caller, setup);
      return;
    }
    // A connection that never started a game and resumed none has nothing anywhere to send to.
    if (cluster && !settingUp.has(socket) && !socket.recovered) return;
    if (cluster) cluster.event(socket.id, event, payload);
    else dispatch(socket.id, event, payload);
  };

  /** Keeps a live connection's session in Redis, so that it can be recovered even if this node dies. */
  const keepSession = (socket: Socket): void => {
    const adapter = io.of("/").adapter as unknown as { persistSession(session: unknown): void };
    const pid = (socket as unknown as { pid?: string }).pid;
    if (!pid) return;
    const persist = (): void => {
      if (!socket.connected) return;
      adapter.persistSession({ sid: socket.id, pid, rooms: [...socket.rooms], data: socket.data as unknown });
      // A quiet player's journal is kept as long as its connection, so that it can still resume.
      journal?.touch([socket.id]);
    };
    persist();
    const timer = setInterval(persist, Math.max(1000, Math.floor(config.graceMs / 2)));
    timer.unref();
    socket.once("disconnect", (reason) => {
      clearInterval(timer);
      // A deliberate leave is not to be resumed.
      if (DROPPED_REASONS.has(reason) || displacedSockets.has(socket)) return;
      void shared?.forgetSession(pid).catch(() => undefined);
      journal?.forget(socket.id);
    });
  };

  io.on("connection", (socket) => {
    handshakes.joined((socket.conn as unknown as { id: string }).id);
    log.debug("socket.connect", { socket: socket.id, transport: socket.conn.transport.name, recovered: socket.recovered });
    const caller: Caller = { id: socket.id, address: clientAddress(socket.handshake, config.trustProxy) };
    const counted = clusterAdmission.get(socket) === "counted";
    const releaseAddress = (): void => {
      if (counted) void shared?.release(caller.address).catch((error: unknown) => log.warn("address.release_failed", { error }));
    };
    if (clusterAdmission.get(socket) === "refused" || !limits.admit(caller)) {
      releaseAddress();
      socket.emit(Events.JKERROR, { code: ErrorCodes.SERVER_FULL });
      journal?.flush(true); // the answer goes out before the connection closes
      socket.disconnect(true);
      return;
    }
    if (shared) keepSession(socket);
    if (socket.recovered) {
      unhold(socket.id);
      guard("resume", () => (cluster ? cluster.back(socket.id) : localGame.back(socket.id)));
      log.info("session.resumed", { socket: socket.id });
    } else if (typeof (socket.handshake.auth as Record<string, unknown> | undefined)?.pid === "string") {
      lostSessions.add(socket);
      log.info("session.lost", { socket: socket.id });
      sessionLost(socket);
    }
    socket.onAnyOutgoing((event: unknown) => {
      // A refusal, or the end of a run: this connection may start again.
      if (event === Events.JKERROR || event === Events.ENDSESSION) settingUp.delete(socket);
    });
    // The rate limit is taken here, not in a socket.use() middleware: socket.io calls the onAny
    // listeners before its middlewares run, so a middleware would not hold a packet back from the game.
    socket.onAny((event: unknown, payload: unknown) => {
      const verdict = limits.message(caller);
      if (verdict === "disconnect") {
        socket.disconnect(true);
        return;
      }
      if (verdict === "drop") return;
      if (typeof event !== "string" || event.length > 64) return;
      guard(`event ${event.slice(0, 32)}`, () => onEvent(socket, caller, event, payload));
    });
    socket.on("disconnect", (reason) => {
      limits.release(caller);
      releaseAddress();
      const id = socket.id;
      if (closing !== undefined || displacedSockets.has(socket)) return;
      if (DROPPED_REASONS.has(reason) && (cluster !== undefined || localGame.has(id))) {
        guard("away", () => (cluster ? cluster.away(id) : localGame.away(id)));
        hold(id);
      } else {
        guard("disconnect", () => (cluster ? cluster.leave(id) : leaveGame(id)));
      }
      log.debug("socket.disconnect", { socket: id, reason, held: held.has(id) });
    });
    // A malformed packet (the connection is closed for it): one line now and then, no stack.
    socket.on("error", (error) => badPackets.warn({ address: caller.address, message: error instanceof Error ? error.message : String(error) }));
  });
  io.engine.on("connection_error", (error: { code?: unknown; message?: unknown }) => {
    log.debug("engine.connection_error", { code: error.code, message: error.message });
  });

  let closing: Promise<void> | undefined;
  return {
    http,
    io,
    publicArena,
    privateRooms,
    limits,
    cluster,
    api,
    listen: () =>
      new Promise<number>((resolve, reject) => {
        http.once("error", reject);
        http.listen(config.port, config.host, () => {
          http.off("error", reject);
          const port = (http.address() as AddressInfo).port;
          log.info("server.listening", { host: config.host, port, path: config.path, node: shared?.nodeId });
          cluster?.start();
          resolve(port);
        });
      }),
    close: () => {
      closing ??= new Promise<void>((resolve) => {
        for (const timer of held.values()) clearTimeout(timer);
        held.clear();
        void cluster?.stop();
        journal?.close();
        publicArena.dispose();
        privateRooms.dispose();
        void api?.close().catch((error: unknown) => log.warn("service.close_failed", { error }));
        void io.close(() => {
          log.info("server.closed", {});
          resolve();
        });
        http.closeAllConnections();
      });
      return closing;
    },
  };
}
