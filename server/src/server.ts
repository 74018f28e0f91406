// The HTTP server with its /health answer, the Socket.IO server on top of it, and the routing
// of every client event to public play or to the private rooms, behind the per-socket limits.

import { createServer, type IncomingMessage, type Server as HttpServer, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { Server as IoServer, type Socket } from "socket.io";
import type { Config } from "./config";
import { clientAddress, Limits, type Caller } from "./limits";
import type { Logger } from "./log";
import { systemClock, type Clock, type Guard } from "./peer";
import { PrivateRooms } from "./private";
import { PublicArena } from "./public";
import { Rng } from "./random";
import { ConnectionType, ErrorCodes, Events } from "./rules";
import { parseSetup } from "./validate";

/**
 * Disconnect reasons after which Socket.IO keeps the session for recovery: the transport was lost,
 * not closed on purpose by either side. Any other reason is a deliberate leave.
 */
const DROPPED_REASONS: ReadonlySet<string> = new Set([
  "transport error", "transport close", "forced close", "ping timeout", "server shutting down", "forced server close",
]);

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
  /** Starts listening; resolves with the port actually bound (PORT=0 picks a free one). */
  listen(): Promise<number>;
  /** Disconnects every client, stops every timer and closes the listener. */
  close(): Promise<void>;
}

export function createJankenServer(config: Config, log: Logger, clock: Clock = systemClock): JankenServer {
  const started = clock.now();
  const guard: Guard = (what, body) => {
    try {
      body();
    } catch (error) {
      log.error("handler.error", { where: what, error });
    }
  };

  const http = createServer((req: IncomingMessage, res: ServerResponse) => {
    const url = (req.url ?? "").split("?")[0];
    if (url === "/health" && (req.method === "GET" || req.method === "HEAD")) {
      const body = JSON.stringify({
        status: "ok",
        uptimeSeconds: Math.round((clock.now() - started) / 1000),
        connections: io.engine.clientsCount,
        publicPlayers: publicArena.playerCount,
        publicGames: publicArena.gameCount,
        rooms: privateRooms.roomCount,
      });
      res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
      res.end(req.method === "HEAD" ? undefined : body);
      return;
    }
    res.writeHead(404, { "content-type": "application/json" });
    res.end(JSON.stringify({ error: "not found" }));
  });

  const io = new IoServer(http, {
    path: config.path,
    transports: ["polling", "websocket"],
    maxHttpBufferSize: config.maxMessageBytes,
    serveClient: false,
    // A dropped client that reconnects within the grace period gets its socket id, its rooms and
    // the events it missed back; the game state is keyed by that id and waits for it.
    connectionStateRecovery: { maxDisconnectionDuration: config.graceMs, skipMiddlewares: false },
  });
  /** Players whose connection dropped, with the timer that ends their hold. */
  const held = new Map<string, NodeJS.Timeout>();
  /** Connections that asked to resume a session the server no longer has. */
  const lostSessions = new WeakSet<Socket>();

  const rng = new Rng(config.seed);
  const publicArena = new PublicArena(config, rng, log, clock, guard);
  const privateRooms = new PrivateRooms(config, rng, log, clock, guard);
  const limits = new Limits(config, log, clock);

  const leaveGame = (id: string): void => {
    publicArena.disconnect(id);
    privateRooms.leave(id);
  };

  const sessionLost = (socket: Socket): void => {
    socket.emit(Events.SESSIONLOST, { code: ErrorCodes.SESSION_LOST });
  };

  const onEvent = (socket: Socket, caller: Caller, event: string, payload: unknown): void => {
    if (event === Events.SETUP) {
      // No silent fresh start for a client that believes it is resuming: it must open a new connection.
      if (lostSessions.has(socket)) {
        sessionLost(socket);
        return;
      }
      if (publicArena.has(socket.id) || privateRooms.has(socket.id)) return;
      const setup = parseSetup(payload, config.maxNameLength);
      if (!setup) {
        log.debug("setup.invalid", { socket: socket.id });
        return;
      }
      if (setup.connectionType === ConnectionType.PUBLIC) {
        publicArena.join(socket, setup);
      } else if (setup.room.kind === "create" && !limits.mayCreateRoom(caller)) {
        socket.emit(Events.JKERROR, { code: ErrorCodes.SERVER_FULL });
      } else {
        privateRooms.setup(socket, setup);
      }
      return;
    }
    if (event === Events.ENDSESSION) {
      publicArena.endSession(socket.id);
      return;
    }
    if (publicArena.attack(socket.id, event, payload)) return;
    privateRooms.message(socket.id, event, payload);
  };

  io.on("connection", (socket) => {
    log.debug("socket.connect", { socket: socket.id, transport: socket.conn.transport.name, recovered: socket.recovered });
    const caller: Caller = { id: socket.id, address: clientAddress(socket.handshake, config.trustProxy) };
    if (!limits.admit(caller)) {
      socket.emit(Events.JKERROR, { code: ErrorCodes.SERVER_FULL });
      socket.disconnect(true);
      return;
    }
    if (socket.recovered) {
      const hold = held.get(socket.id);
      if (hold) clearTimeout(hold);
      held.delete(socket.id);
      guard("resume", () => {
        publicArena.back(socket.id);
        privateRooms.back(socket.id);
      });
      log.info("session.resumed", { socket: socket.id });
    } else if (typeof (socket.handshake.auth as Record<string, unknown> | undefined)?.pid === "string") {
      lostSessions.add(socket);
      log.info("session.lost", { socket: socket.id });
      sessionLost(socket);
    }
    socket.use((_packet, next) => {
      const verdict = limits.message(caller);
      if (verdict === "ok") next();
      else if (verdict === "disconnect") socket.disconnect(true);
      // Not calling next() drops the packet.
    });
    socket.onAny((event: unknown, payload: unknown) => {
      if (typeof event !== "string" || event.length > 64) return;
      guard(`event ${event.slice(0, 32)}`, () => onEvent(socket, caller, event, payload));
    });
    socket.on("disconnect", (reason) => {
      limits.release(caller);
      const id = socket.id;
      const inGame = publicArena.has(id) || privateRooms.has(id);
      if (closing !== undefined) return;
      if (inGame && DROPPED_REASONS.has(reason)) {
        guard("away", () => {
          publicArena.away(id);
          privateRooms.away(id);
        });
        const previous = held.get(id);
        if (previous) clearTimeout(previous);
        held.set(
          id,
          clock.setTimeout(() => {
            held.delete(id);
            log.info("session.expired", { socket: id });
            guard("expire", () => leaveGame(id));
          }, config.graceMs + HOLD_MARGIN_MS),
        );
      } else {
        guard("disconnect", () => leaveGame(id));
      }
      log.debug("socket.disconnect", { socket: id, reason, held: held.has(id) });
    });
    socket.on("error", (error) => log.warn("socket.error", { socket: socket.id, error }));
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
    listen: () =>
      new Promise<number>((resolve, reject) => {
        http.once("error", reject);
        http.listen(config.port, config.host, () => {
          http.off("error", reject);
          const port = (http.address() as AddressInfo).port;
          log.info("server.listening", { host: config.host, port, path: config.path });
          resolve(port);
        });
      }),
    close: () => {
      closing ??= new Promise<void>((resolve) => {
        for (const hold of held.values()) clearTimeout(hold);
        held.clear();
        publicArena.dispose();
        privateRooms.dispose();
        io.close(() => {
          log.info("server.closed", {});
          resolve();
        });
        http.closeAllConnections();
      });
      return closing;
    },
  };
}
