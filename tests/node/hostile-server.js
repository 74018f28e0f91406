#!/usr/bin/env node
// A hostile game server: a real socket.io server that answers the game's SETUP with malformed
// events (wrong types, missing keys, nulls, huge lists, deep nesting, extreme numbers, events out
// of order, unknown events, broken packets), while the game, headless, goes through the online
// scenes against it, once per visit. The game must end its script by itself (no crash, no hang),
// and no frame it records may freeze past the limit (a freeze, not a speed figure: the longest
// frame and the frames over 100 ms are printed).
//
//   node hostile-server.js --game build/janken --table public|private [--frame-limit-ms 1000]
//
// --frame-limit-ms 0 only reports the frame times.
//
// Each visit of the online scene is one connection and plays one group of cases. Prints how many
// cases ran and which visits failed; exits 1 on any failure. Loopback only, a free port, and a
// deadline after which the game is killed and the run counts as hung.
"use strict";

const { Server } = require("socket.io");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const game = option("--game");
const table = option("--table", "public");
const frameLimitMs = Number(option("--frame-limit-ms", "1000"));
// For a game built before it recorded frame timings (to compare builds): run without them.
const withFrameStats = !args.includes("--without-frame-stats");
const deadlineMs = Number(option("--deadline-s", "600")) * 1000;
if (!game || !["public", "private"].includes(table)) {
  console.error("usage: hostile-server.js --game JANKEN --table public|private");
  process.exit(64);
}

// --- the malformed values ------------------------------------------------------------------------

const INT_MIN = -2147483648;
const EXTREMES = [INT_MIN, 2147483647, 2147483648, -2147483649, 1e308, -1e308, 1.5, -0.0, 9007199254740993];
const WRONG_TYPES = [null, true, "3", "", [], {}, [1, 2], { a: 1 }];

/** A JSON text nested `depth` arrays deep, built as text (JSON.stringify would recurse). */
const deepArray = (depth) => "[".repeat(depth) + "]".repeat(depth);
const deepObject = (depth) => '{"a":'.repeat(depth) + "1" + "}".repeat(depth);

/** Every way one key of a valid payload can be wrong. */
function keyVariants(valid) {
  const out = [];
  for (const key of Object.keys(valid)) {
    const without = { ...valid };
    delete without[key];
    out.push({ what: `no ${key}`, payload: without });
    for (const v of [...WRONG_TYPES, ...EXTREMES]) out.push({ what: `${key}=${JSON.stringify(v)}`, payload: { ...valid, [key]: v } });
  }
  return out;
}

/** Payloads that are wrong as a whole, for any event. */
function wholeVariants() {
  return [...WRONG_TYPES, ...EXTREMES, "x".repeat(100000)].map((v) => ({ what: `payload=${JSON.stringify(v).slice(0, 20)}`, payload: v }));
}

/** Raw Socket.IO texts, sent as Engine.IO messages as they stand. */
function rawVariants(event) {
  return [
    `2["${event}",${deepArray(60000)}]`,
    `2["${event}",${deepObject(60000)}]`,
    `2["${event}",{"players":${deepArray(5000)}}]`,
    `2["${event}",{`,
    `2["${event}"`,
    `2["${event}",{"a":1}]]]`,
    `2[${deepArray(100000)}]`,
    "2",
    "2[]",
    "2[1,2]",
    "2{}",
    "9xyz",
    "",
    '0{"sid":"again"}',
    `2/admin,["${event}",{}]`,
    `51-["${event}",{"_placeholder":true,"num":0}]`,
    `5999999999-["${event}",{}]`,
    `2["${event}","\\ud800"]`,
    `2["${event}",${"1".repeat(5000)}]`,
    `2["${event}",{"a":1e999999}]`,
  ].map((text) => ({ what: `raw ${text.slice(0, 24)}${text.length > 24 ? "…" : ""}`, raw: text }));
}

function players(count, make) {
  return Array.from({ length: count }, (_, i) => make(i));
}

// --- the tables ----------------------------------------------------------------------------------

/**
 * A visit: `prelude` puts the game where the cases matter (valid events), `cases` are the
 * malformed ones, sent in order a few milliseconds apart.
 */
function publicVisits(socketId) {
  const me = (extra = {}) => ({ id: socketId, name: "Mallory", lives: 3, streak: 0, identifier: "boylee", ...extra });
  const them = (extra = {}) => ({ id: "cpu", name: "CPU", lives: 3, streak: 0, identifier: "oldman", ...extra });
  const open = { room: "r1", turns: 1, players: [me(), them()], superPowers: { magicWand: 1, zandoka: 1 } };
  const results = { winner: socketId, ko: 0, [socketId]: [0], cpu: [2] };
  const ev = (event, payload) => ({ what: `${event} valid`, event, payload });
  const named = (event, list) => list.map((c) => ({ ...c, event, what: `${event} ${c.what}` }));
  return [
    {
      name: "UPDATEPLAYERS and UPDATERANKING",
      cases: [
        ...named("UPDATEPLAYERS", [...keyVariants({ players: 3 }), ...wholeVariants()]),
        ...named("UPDATERANKING", [...keyVariants({ ranking: 1, total: 2 }), ...wholeVariants()]),
      ],
    },
    {
      name: "OPEN",
      prelude: [ev("MATCHING")],
      cases: [
        ...named("OPEN", keyVariants(open)),
        ...named("OPEN", keyVariants(me()).map((c) => ({ ...c, what: `me ${c.what}`, payload: { ...open, players: [c.payload, them()] } }))),
        ...named("OPEN", keyVariants(them()).map((c) => ({ ...c, what: `them ${c.what}`, payload: { ...open, players: [me(), c.payload] } }))),
        ...named("OPEN", keyVariants({ magicWand: 1, zandoka: 1 }).map((c) => ({ ...c, what: `powers ${c.what}`, payload: { ...open, superPowers: c.payload } }))),
        { what: "OPEN 20000 players", event: "OPEN", payload: { ...open, players: players(20000, (i) => them({ id: `p${i}` })) } },
        { what: "OPEN 3 players", event: "OPEN", payload: { ...open, players: [me(), them(), them({ id: "third" })] } },
        { what: "OPEN lives INT_MIN", event: "OPEN", payload: { ...open, players: [me({ lives: INT_MIN }), them({ lives: INT_MIN })] } },
        ...named("OPEN", wholeVariants()),
      ],
    },
    {
      name: "RESULTS",
      prelude: [ev("MATCHING"), ev("OPEN", open)],
      cases: [
        ...named("RESULTS", keyVariants(results)),
        { what: "RESULTS 20000 hands", event: "RESULTS", payload: { ...results, [socketId]: new Array(20000).fill(0) } },
        { what: "RESULTS 20000 players", event: "RESULTS", payload: Object.fromEntries([["winner", "cpu"], ["ko", 1], ...players(20000, (i) => [`p${i}`, [1]])]) },
        { what: "RESULTS hands INT_MIN", event: "RESULTS", payload: { ...results, [socketId]: [INT_MIN, 2147483647, 4], cpu: [-1, 99, 4] } },
        { what: "RESULTS super both", event: "RESULTS", payload: { ...results, [socketId]: [4], cpu: [4] } },
        ...named("RESULTS", wholeVariants()),
      ],
    },
    {
      name: "out of order",
      cases: [
        { what: "RESULTS before OPEN", event: "RESULTS", payload: results },
        { what: "OPEN before MATCHING", event: "OPEN", payload: open },
        { what: "OPEN twice", event: "OPEN", payload: open },
        { what: "MATCHING twice", event: "MATCHING", payload: null },
        { what: "MATCHING twice", event: "MATCHING", payload: null },
        { what: "RESULTS twice", event: "RESULTS", payload: results },
        { what: "RESULTS twice", event: "RESULTS", payload: { ...results, winner: null } },
        { what: "private JOINED", event: "JOINED", payload: { roomId: "ZZZZ" } },
        { what: "private UPDATE", event: "UPDATE", payload: { players: [], maxPlayers: 8, gameType: 0, turns: 1 } },
        { what: "unknown event", event: "NOSUCHEVENT", payload: { a: 1 } },
        { what: "unknown event, huge", event: "X".repeat(10000), payload: players(5000, (i) => i) },
        { what: "JKERROR odd", event: "JKERROR", payload: { code: 5 } },
      ],
    },
    {
      name: "PLAYERAWAY and PLAYERBACK",
      prelude: [ev("MATCHING"), ev("OPEN", open)],
      cases: [
        ...named("PLAYERAWAY", [...keyVariants({ id: "cpu", name: "CPU", seconds: 60 }), ...wholeVariants()]),
        { what: "PLAYERAWAY for ever", event: "PLAYERAWAY", payload: { id: "cpu", name: "x".repeat(200), seconds: 2147483647 } },
        ...named("PLAYERBACK", [...keyVariants({ id: "cpu" }), ...wholeVariants()]),
        { what: "PLAYERBACK of nobody", event: "PLAYERBACK", payload: { id: "nobody" } },
      ],
    },
    { name: "broken packets", prelude: [ev("MATCHING"), ev("OPEN", open)], cases: [...rawVariants("OPEN"), ...rawVariants("RESULTS")] },
    {
      name: "ENDSESSION",
      prelude: [ev("MATCHING"), ev("OPEN", open), ev("RESULTS", results)],
      cases: [
        { what: "ENDSESSION extremes", event: "ENDSESSION", payload: { victories: 2147483647, defeats: INT_MIN, ties: 1e308, floor: 2147483647, kos: -1 } },
      ],
    },
    {
      name: "ENDSESSION broken",
      prelude: [ev("MATCHING")],
      cases: [{ what: "ENDSESSION floor INT_MIN", event: "ENDSESSION", payload: { victories: "x", floor: INT_MIN } }],
    },
  ];
}

function privateVisits(socketId) {
  const rec = (id, extra = {}) => ({ id, name: id === socketId ? "Mallory" : `P-${id}`, identifier: "girlsan", owner: id === socketId, enable: true, ...extra });
  const update = { players: [rec(socketId), rec("b")], maxPlayers: 8, gameType: 1, turns: 1 };
  const match = { match: { players: [{ id: socketId, lives: 3 }, { id: "b", lives: 3 }], turns: 1 } };
  const bracket = {
    matches: [[{ players: [{ id: socketId }, { id: "b" }] }, { players: [{ id: "c" }, { id: "d" }] }], null],
    round: "SEMIFINALS",
    match: { players: [{ id: socketId }, { id: "b" }], turns: 1 },
  };
  const results = { players: [{ id: socketId, attack: [0] }, { id: "b", attack: [2] }], winner: socketId };
  const ev = (event, payload) => ({ what: `${event} valid`, event, payload });
  const named = (event, list) => list.map((c) => ({ ...c, event, what: `${event} ${c.what}` }));
  const joined = ev("JOINED", { roomId: "ABCD" });
  return [
    {
      name: "JOINED and UPDATE",
      cases: [
        ...named("JOINED", [...keyVariants({ roomId: "ABCD" }), ...wholeVariants()]),
        joined,
        ev("UPDATE", update),
        ...named("UPDATE", keyVariants(update)),
        ...named("UPDATE", keyVariants(rec(socketId)).map((c) => ({ ...c, what: `me ${c.what}`, payload: { ...update, players: [c.payload] } }))),
        { what: "UPDATE 20000 players", event: "UPDATE", payload: { ...update, players: players(20000, (i) => rec(i === 0 ? socketId : `p${i}`)) } },
        { what: "UPDATE 9 players", event: "UPDATE", payload: { ...update, players: players(9, (i) => rec(i === 0 ? socketId : `p${i}`)) } },
        // A kind the client takes with a size that kind refuses: the size index must not run past its list.
        { what: "UPDATE all-vs-all of 8", event: "UPDATE", payload: { ...update, gameType: 1, maxPlayers: 8 } },
        { what: "UPDATE tournament of 7", event: "UPDATE", payload: { ...update, gameType: 0, maxPlayers: 7 } },
        ...named("UPDATE", wholeVariants()),
      ],
      // The owner's buttons after the last UPDATE, each through its tap.
      taps: ["RequestLessPlayers", "RequestMorePlayers", "RequestNextType", "RequestLessPlayers", "RequestPrevType", "RequestLessTurns"],
    },
    {
      name: "MATCH",
      prelude: [joined, ev("UPDATE", update)],
      cases: [
        ...named("MATCH", keyVariants(match)),
        ...named("MATCH", keyVariants(match.match).map((c) => ({ ...c, what: `match ${c.what}`, payload: { match: c.payload } }))),
        { what: "MATCH lives INT_MIN", event: "MATCH", payload: { match: { players: [{ id: socketId, lives: INT_MIN }, { id: "b", lives: 2147483647 }], turns: INT_MIN } } },
        { what: "MATCH 20000 fighters", event: "MATCH", payload: { match: { players: players(20000, (i) => ({ id: `p${i}`, lives: 1 })), turns: 1 } } },
        ...named("MATCH", keyVariants(bracket).map((c) => ({ ...c, what: `bracket ${c.what}` }))),
        { what: "MATCH 20000 rounds", event: "MATCH", payload: { ...bracket, matches: players(20000, () => [{ players: [{ id: "a" }, { id: "b" }] }]) } },
        { what: "MATCH round of 20000", event: "MATCH", payload: { ...bracket, matches: [players(20000, () => ({ players: [{ id: "a" }] }))] } },
        ...named("MATCH", wholeVariants()),
      ],
    },
    {
      name: "RESULTS, UPDATEDEATHMATCH, HORN",
      prelude: [joined, ev("UPDATE", update), ev("MATCH", match)],
      cases: [
        ...named("RESULTS", keyVariants(results)),
        { what: "RESULTS 20000 hands", event: "RESULTS", payload: { ...results, players: [{ id: socketId, attack: new Array(20000).fill(1) }] } },
        { what: "RESULTS hands INT_MIN", event: "RESULTS", payload: { ...results, players: [{ id: socketId, attack: [INT_MIN, 99, 4] }, { id: "b", attack: [-1] }] } },
        ...named("UPDATEDEATHMATCH", [...keyVariants({ players: [rec(socketId, { lives: 3 })] }), ...wholeVariants()]),
        { what: "UPDATEDEATHMATCH 20000", event: "UPDATEDEATHMATCH", payload: { players: players(20000, (i) => rec(`p${i}`, { lives: 3 })) } },
        { what: "UPDATEDEATHMATCH lives INT_MIN", event: "UPDATEDEATHMATCH", payload: { players: [rec(socketId, { lives: INT_MIN }), rec("b", { lives: 2147483647 })] } },
        ...named("HORN", [...keyVariants({ player: socketId }), ...wholeVariants()]),
      ],
    },
    {
      name: "FINISH and JKERROR",
      prelude: [joined, ev("UPDATE", update), ev("MATCH", match)],
      cases: [
        ...named("FINISH", [...keyVariants({ winner: socketId }), ...wholeVariants()]),
        ...named("JKERROR", [...keyVariants({ code: "ROOM_FULL" }), ...wholeVariants()]),
      ],
    },
    { name: "broken packets", prelude: [joined, ev("UPDATE", update)], cases: [...rawVariants("UPDATE"), ...rawVariants("MATCH")] },
    {
      name: "out of order",
      cases: [
        { what: "RESULTS first", event: "RESULTS", payload: results },
        { what: "FINISH first", event: "FINISH", payload: { winner: socketId } },
        { what: "MATCH before JOINED", event: "MATCH", payload: bracket },
        { what: "public OPEN", event: "OPEN", payload: { room: "r", turns: 1, players: [] } },
        { what: "public ENDSESSION", event: "ENDSESSION", payload: { victories: 1 } },
        { what: "unknown event", event: "NOSUCHEVENT", payload: null },
      ],
    },
  ];
}

// --- the game's route through the scenes ---------------------------------------------------------

/** The script of one visit: from the menu into the online scene, a while there, and back out. */
function visitScript(visit) {
  const into =
    table === "public"
      ? ["tap PublicOnlineMode", "wait-scene PublicOnlineMode 30"]
      : ["tap PrivateOnlineModeQuestion", "wait-scene PrivateOnlineModeQuestion 30", "wait 1", "tap HostGame", "wait-scene PrivateOnlineMode 30"];
  const taps = (visit.taps ?? []).flatMap((t) => [`tap? ${t}`, "wait 0.2"]);
  return [
    "wait-scene Menu 60",
    "wait 1",
    "tap OnlineModeSelection",
    "wait-scene OnlineModeSelection 30",
    "wait 1",
    "tap CheckBeforeGoOnline",
    "wait-scene OnlineModeSelectionType 30",
    "wait 1",
    ...into,
    // The cases arrive a few milliseconds apart; the scene stages what it makes of them.
    "wait 3",
    ...taps,
    "tap? SelectRock",
    "wait 1",
    "repeat 60 until-scene Menu",
    "  key back",
    "  wait 0.4",
    "  tap? Confirm",
    "  tap? Home",
    "  wait 0.4",
    "end",
  ];
}

/** The server-full refusal, after the tables: its words must be on screen. */
function refusalScript() {
  const message = "The server is full, try again in a minute";
  const into =
    table === "public"
      ? ["tap PublicOnlineMode", "wait-scene PublicOnlineMode 30", `expect-text "${message}" 30`]
      : ["tap PrivateOnlineModeQuestion", "wait-scene PrivateOnlineModeQuestion 30", "wait 1", "tap HostGame",
         "wait-scene PrivateOnlineMode 30", "wait-scene PrivateOnlineModeQuestion 30", `expect-text "${message}" 30`];
  return ["wait-scene Menu 60", "wait 1", "tap OnlineModeSelection", "wait-scene OnlineModeSelection 30", "wait 1",
          "tap CheckBeforeGoOnline", "wait-scene OnlineModeSelectionType 30", "wait 1", ...into, "wait 1", `screenshot hostile-refusal-${table}.png`];
}

// --- the run -------------------------------------------------------------------------------------

async function main() {
  const io = new Server({ transports: ["polling", "websocket"], maxHttpBufferSize: 1e8 });
  const visitsFor = table === "public" ? publicVisits : privateVisits;
  const visitCount = visitsFor("x").length;
  let connections = 0;
  let casesSent = 0;
  const served = [];

  io.on("connection", (socket) => {
    const index = connections++;
    socket.on("SETUP", () => {
      if (index >= visitCount) {
        socket.emit("JKERROR", { code: "SERVER_FULL" });
        socket.disconnect(true);
        served.push("refusal");
        return;
      }
      const visit = visitsFor(socket.id)[index];
      served.push(visit.name);
      const steps = [...(visit.prelude ?? []), ...visit.cases];
      let i = 0;
      const next = () => {
        if (!socket.connected || i >= steps.length) return;
        const step = steps[i++];
        if (step.raw !== undefined) socket.conn.write(step.raw);
        else if (step.payload === undefined) socket.emit(step.event);
        else socket.emit(step.event, step.payload);
        if (!(visit.prelude ?? []).includes(step)) casesSent++;
        setTimeout(next, 3);
      };
      next();
    });
  });

  const httpServer = require("node:http").createServer();
  io.attach(httpServer);
  await new Promise((resolve) => httpServer.listen(0, "127.0.0.1", resolve));
  const port = httpServer.address().port;

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "janken-hostile-"));
  const lines = ["# generated by hostile-server.js"];
  for (let v = 0; v < visitCount; v++) {
    lines.push(`# visit ${v + 1}: ${visitsFor("x")[v].name}`);
    lines.push(...visitScript(visitsFor("x")[v]));
    if (v === 0) {
      // The first visit: the menu's welcome plays out, and the name is typed once (it is saved).
      lines[lines.indexOf("wait 1")] = "wait 8";
      lines.splice(lines.indexOf("tap CheckBeforeGoOnline"), 0, "tap NameInput", "type Mallory");
    }
  }
  lines.push("# the refusal", ...refusalScript(), "quit");
  const scriptPath = path.join(dir, "visits.txt");
  fs.writeFileSync(scriptPath, lines.join("\n") + "\n");
  const statsPath = path.join(dir, "frames.json");
  const dataDir = path.join(dir, "data");

  const started = Date.now();
  const child = spawn(game, ["--headless", "--data-dir", dataDir, "--seed", "5", "--scene", "Menu",
    "--script", scriptPath, "--server", `http://127.0.0.1:${port}`, ...(withFrameStats ? ["--frame-stats", statsPath] : [])],
    { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  let hung = false;
  const killer = setTimeout(() => {
    hung = true;
    child.kill("SIGKILL");
  }, deadlineMs);
  const [code, signal] = await new Promise((resolve) => child.on("exit", (c, s) => resolve([c, s])));
  clearTimeout(killer);
  io.close();
  httpServer.close();

  const failures = [];
  if (hung) failures.push(`the game did not finish within ${deadlineMs / 1000} s (hung)`);
  else if (signal) failures.push(`the game was ended by ${signal}`);
  else if (code !== 0) failures.push(`the game exited with ${code}`);
  let stats;
  try {
    stats = JSON.parse(fs.readFileSync(statsPath, "utf8"));
  } catch {
    if (!hung && withFrameStats) failures.push("the game wrote no frame timings");
  }
  if (stats && frameLimitMs > 0 && stats.longestMs > frameLimitMs) failures.push(`a frame took ${stats.longestMs.toFixed(1)} ms (limit ${frameLimitMs} ms)`);
  if (served.length < visitCount + 1) failures.push(`only ${served.length} of ${visitCount + 1} visits reached the server`);

  const total = visitsFor("x").reduce((n, v) => n + v.cases.length, 0);
  console.log(`hostile ${table}: ${casesSent} of ${total} cases sent in ${served.length} visits (${visitCount} tables of cases + the refusal), ${((Date.now() - started) / 1000).toFixed(1)} s`);
  if (stats) console.log(`hostile ${table}: frames ${stats.frames}, longest ${stats.longestMs.toFixed(1)} ms, over 100 ms: ${stats.over100Ms}; loading frames ${stats.loadingFrames}, longest ${stats.longestLoadingMs.toFixed(1)} ms`);
  if (failures.length) {
    console.log(`hostile ${table}: FAILED: ${failures.join("; ")}`);
    console.log(output.split("\n").slice(-60).join("\n"));
  } else {
    console.log(`hostile ${table}: no crash, no hang, no frozen frame`);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
