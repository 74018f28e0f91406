// The other player of the private-room script: hosts a room on the game server, prints its code
// ("CODE <code>"), sets the room up, starts it once the game has joined, plays a fixed hand in
// every turn of its matches (again after a tie) and prints the champion ("FINISH <name>").
// It leaves when the game has left the room, on SIGTERM, or after --give-up seconds. With
// --guests N, N more players join the room once it is set up and play random hands (for looking
// at fuller rooms; their matches among themselves end however chance has it).
//
//   node online_private_peer.js URL [--type 0|1] [--players N] [--turns 1|3] [--hand 0|1|2]
//                               [--name NAME] [--character ID] [--guests N] [--start-delay SECONDS]
//                               [--give-up SECONDS]
"use strict";
const path = require("path");
// The socket.io-client of the test peers (tests/node, installed by tools/setup.sh).
const { io } = require(require.resolve("socket.io-client", { paths: [path.join(__dirname, "..", "node")] }));

const args = process.argv.slice(2);
const url = args[0];
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}
const type = Number(option("--type", "1"));
const players = Number(option("--players", "2"));
const turns = Number(option("--turns", "3"));
const hand = Number(option("--hand", "2"));
const name = option("--name", "Peer");
const character = option("--character", "oldwoman");
const giveUp = Number(option("--give-up", "840"));
const guestCount = Number(option("--guests", "0"));
const startDelay = Number(option("--start-delay", "0"));
const guestCharacters = ["boymask", "girltwo", "youngman", "youngwoman", "adultwoman", "oldman", "girlsan"];
if (!url) {
  process.stderr.write("usage: node online_private_peer.js URL [options]\n");
  process.exit(2);
}

const say = (line) => process.stdout.write(line + "\n");
const socket = io(url, { transports: ["websocket"], reconnection: false });
let code = null;
let started = false;
let finished = false;
let sawGame = false;
let match = null;
let names = new Map();

const fights = () => match !== null && match.players.some((p) => p.id === socket.id);
const playHands = () => {
  if (!fights()) return;
  for (let t = 0; t < match.turns; t += 1) socket.emit(code, { type: "ATTACK", attack: hand });
};
const leave = (exitCode) => {
  socket.close();
  process.exit(exitCode);
};

socket.on("connect", () => {
  socket.emit("SETUP", { name, character, connectionType: "PRIVATE" });
});
socket.on("connect_error", (e) => {
  say(`ERROR connect ${e.message}`);
  leave(1);
});
socket.on("JKERROR", (e) => {
  say(`ERROR ${JSON.stringify(e)}`);
  leave(1);
});
socket.on("JOINED", ({ roomId }) => {
  code = roomId;
  say(`CODE ${code}`);
  // One key per request; the server answers each in order.
  socket.emit(code, { type: "SETUP", match_type: type });
  socket.emit(code, { type: "SETUP", maxPlayers: players });
  socket.emit(code, { type: "SETUP", turns });
});
/** A further player of the room, playing random hands in its matches. */
function joinGuest(k) {
  const guest = io(url, { transports: ["websocket"], reconnection: false });
  let current = null;
  const mine = () => current !== null && current.players.some((p) => p.id === guest.id);
  const play = () => {
    if (!mine()) return;
    for (let t = 0; t < current.turns; t += 1) guest.emit(code, { type: "ATTACK", attack: Math.floor(Math.random() * 3) });
  };
  guest.on("connect", () => {
    const character = guestCharacters[k % guestCharacters.length];
    guest.emit("SETUP", { name: `Guest ${k + 1}`, character, connectionType: "PRIVATE", roomId: code });
  });
  guest.on("MATCH", (payload) => {
    current = payload.match;
    play();
  });
  guest.on("RESULTS", (result) => {
    if (result.winner === null || result.winner === undefined) return play();
    const watched = !mine();
    current = null;
    if (watched && type === 1) guest.emit(code, { type: "READYTOMATCH" });
  });
  return guest;
}
let guestsJoined = false;

socket.on("UPDATE", (room) => {
  names = new Map(room.players.map((p) => [p.id, p.name]));
  if (!guestsJoined && room.gameType === type && room.maxPlayers === players) {
    guestsJoined = true;
    for (let k = 0; k < guestCount; k += 1) joinGuest(k);
  }
  const others = room.players.filter((p) => p.id !== socket.id && !/^Guest \d+$/.test(p.name));
  if (others.length > 0 && !sawGame) {
    sawGame = true;
    say(`JOINED ${others.map((p) => p.name).join(",")}`);
  }
  if (sawGame && others.length === 0) {
    say("LEFT");
    leave(finished ? 0 : 1);
  }
  const ready = room.gameType === type && room.turns === turns && room.maxPlayers === players;
  if (!started && ready && room.players.length === players) {
    started = true;
    setTimeout(() => socket.emit(code, { type: "START" }), startDelay * 1000);
  }
});
socket.on("MATCH", (payload) => {
  match = payload.match;
  playHands();
});
socket.on("RESULTS", (result) => {
  if (result.winner === null || result.winner === undefined) {
    playHands();  // a tie: the same match again
    return;
  }
  say(`RESULT ${names.get(result.winner) ?? result.winner}`);
  const watched = !fights();
  match = null;
  if (watched && type === 1) socket.emit(code, { type: "READYTOMATCH" });
});
socket.on("FINISH", ({ winner }) => {
  finished = true;
  say(`FINISH ${names.get(winner) ?? winner}`);
});

setTimeout(() => {
  say("ERROR gave up");
  leave(1);
}, giveUp * 1000).unref();
process.on("SIGTERM", () => leave(finished ? 0 : 1));
