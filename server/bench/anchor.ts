// The load bench's anchor: a bare Socket.IO server that sends a public player the same events with
// the same payload shapes, at the same moments, as the game server does, with none of its rules:
// players are paired in the order they come, a game is won by the better hand of each turn, three
// defeats end a run. What the game server costs beyond this is what its own logic costs.
//
//   node dist/dev/bench/anchor.js      (PORT, JANKEN_PAIR_DELAY_MS, JANKEN_TRIPLE_CHANCE as the game)

import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { Server, type Socket } from "socket.io";
import { batchWrites } from "../src/write_batching";

interface Player {
  socket: Socket;
  name: string;
  character: string;
  lives: number;
  streak: number;
  victories: number;
  defeats: number;
  ties: number;
  game: Game | undefined;
  hands: number[];
}

interface Game {
  room: string;
  turns: number;
  seats: [Player, Player];
}

const pairDelayMs = Number(process.env.JANKEN_PAIR_DELAY_MS ?? 500);
const tripleChance = Number(process.env.JANKEN_TRIPLE_CHANCE ?? 0.2);
const countEveryMs = Number(process.env.JANKEN_PLAYERS_BROADCAST_MS ?? 1000);

const players = new Map<string, Player>();
const queue: Player[] = [];
let pairing: NodeJS.Timeout | undefined;
let rooms = 0;
let countSent = -1;

const http = createServer((req, res) => {
  if ((req.url ?? "").startsWith("/health")) {
    res.writeHead(200, { "content-type": "application/json" });
    res.end(JSON.stringify({ status: "ok", rssBytes: process.memoryUsage.rss(), connections: io.engine.clientsCount }));
    return;
  }
  res.writeHead(404);
  res.end();
});
const io = new Server(http, { path: "/socket.io/", transports: ["polling", "websocket"], maxHttpBufferSize: 4096, serveClient: false });
batchWrites(io); // as the game server does

const beats = (a: number, b: number): boolean => (a - b + 3) % 3 === 1;

function enqueue(player: Player): void {
  player.game = undefined;
  player.socket.emit("MATCHING");
  player.socket.emit("UPDATEPLAYERS", { players: players.size });
  queue.push(player);
  pairing ??= setTimeout(pair, pairDelayMs);
}

function pair(): void {
  pairing = undefined;
  const waiting = queue.splice(0).filter((p) => players.get(p.socket.id) === p && p.game === undefined);
  for (let i = 0; i + 1 < waiting.length; i += 2) open(waiting[i] as Player, waiting[i + 1] as Player);
  if (waiting.length % 2 === 1) queue.push(waiting[waiting.length - 1] as Player);
}

function open(a: Player, b: Player): void {
  rooms += 1;
  const game: Game = { room: `room${rooms.toString(36)}`, turns: Math.random() < tripleChance ? 3 : 1, seats: [a, b] };
  const seats = game.seats.map((p) => ({ id: p.socket.id, name: p.name, lives: p.lives, streak: p.streak, identifier: p.character }));
  for (const p of game.seats) {
    p.game = game;
    p.hands = [];
    p.socket.emit("OPEN", { room: game.room, turns: game.turns, players: seats, superPowers: { magicWand: 1, zandoka: 1 } });
  }
}

function hand(player: Player, payload: unknown): void {
  const game = player.game;
  const attack = (payload as { attack?: unknown } | undefined)?.attack;
  if (!game || typeof attack !== "number" || player.hands.length >= game.turns) return;
  player.hands.push(attack);
  const [a, b] = game.seats;
  if (a.hands.length < game.turns || b.hands.length < game.turns) return;
  let score = 0;
  for (let t = 0; t < game.turns; t++) score += beats(a.hands[t] as number, b.hands[t] as number) ? 1 : beats(b.hands[t] as number, a.hands[t] as number) ? -1 : 0;
  const winner = score > 0 ? a : score < 0 ? b : undefined;
  const loser = winner === a ? b : winner === b ? a : undefined;
  if (loser) loser.lives -= 1;
  const results: Record<string, unknown> = { winner: winner ? winner.socket.id : null, ko: loser?.lives === 0 ? 1 : 0 };
  results[a.socket.id] = a.hands;
  results[b.socket.id] = b.hands;
  for (const p of game.seats) p.socket.emit("RESULTS", results);
  if (!winner || !loser) {
    for (const p of game.seats) {
      p.ties += 1;
      p.hands = [];
    }
    return;
  }
  winner.victories += 1;
  winner.streak += 1;
  loser.defeats += 1;
  loser.streak = 0;
  for (const p of game.seats) p.socket.emit("UPDATERANKING", { ranking: 1, total: players.size });
  enqueue(winner);
  if (loser.lives > 0) {
    enqueue(loser);
    return;
  }
  loser.game = undefined;
  players.delete(loser.socket.id);
  loser.socket.emit("ENDSESSION", { victories: loser.victories, defeats: loser.defeats, ties: loser.ties, floor: 0, kos: 0 });
}

io.on("connection", (socket) => {
  socket.onAny((event: string, payload: unknown) => {
    const player = players.get(socket.id);
    if (event === "SETUP") {
      if (player) return;
      const setup = (payload ?? {}) as { name?: unknown; character?: unknown };
      const fresh: Player = {
        socket,
        name: typeof setup.name === "string" ? setup.name : "",
        character: typeof setup.character === "string" ? setup.character : "",
        lives: 3, streak: 0, victories: 0, defeats: 0, ties: 0, game: undefined, hands: [],
      };
      players.set(socket.id, fresh);
      enqueue(fresh);
    } else if (player && event === player.game?.room) {
      hand(player, payload);
    }
  });
  socket.on("disconnect", () => {
    const player = players.get(socket.id);
    players.delete(socket.id);
    const rival = player?.game?.seats.find((p) => p !== player);
    if (rival && players.get(rival.socket.id) === rival) enqueue(rival);
  });
});

// The players-online count to the waiting players, coalesced as the game does.
setInterval(() => {
  if (players.size === countSent) return;
  countSent = players.size;
  for (const p of queue) p.socket.emit("UPDATEPLAYERS", { players: players.size });
}, countEveryMs).unref();

http.listen(Number(process.env.PORT ?? 0), process.env.HOST ?? "127.0.0.1", () => {
  process.stdout.write(JSON.stringify({ event: "server.listening", port: (http.address() as AddressInfo).port }) + "\n");
});
process.on("SIGTERM", () => void io.close(() => process.exit(0)));
