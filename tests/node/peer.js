// A real socket.io 4 server for the C++ client's tests. It answers a few test events and prints
// "LISTENING <port>" once it accepts connections.
//
//   node peer.js [--port N] [--transports polling,websocket] [--ping-interval MS] [--ping-timeout MS]
//                [--max-payload BYTES] [--tls CERT KEY] [--recovery MS]
//
// --recovery turns on socket.io's connection state recovery, keeping lost sessions for MS.
"use strict";
const fs = require("fs");
const http = require("http");
const https = require("https");
const { Server } = require("socket.io");

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}
const port = Number(option("--port", "0"));
const transports = option("--transports", "polling,websocket").split(",");
const pingInterval = Number(option("--ping-interval", "25000"));
const pingTimeout = Number(option("--ping-timeout", "20000"));
const maxHttpBufferSize = Number(option("--max-payload", "1000000"));
const tlsAt = args.indexOf("--tls");
const recoveryMs = Number(option("--recovery", "0"));

const httpServer =
  tlsAt >= 0
    ? https.createServer({ cert: fs.readFileSync(args[tlsAt + 1]), key: fs.readFileSync(args[tlsAt + 2]) })
    : http.createServer();
const io = new Server(httpServer, {
  transports,
  pingInterval,
  pingTimeout,
  maxHttpBufferSize,
  ...(recoveryMs > 0 ? { connectionStateRecovery: { maxDisconnectionDuration: recoveryMs } } : {}),
});

let connections = 0;
let lastDisconnect = null;
const notes = [];

io.on("connection", (socket) => {
  connections += 1;
  socket.on("disconnect", (reason) => {
    lastDisconnect = { id: socket.id, reason };
  });

  // The payload comes back with its keys in the order they arrived.
  socket.on("SETUP", (payload) => {
    socket.emit("SETUP_SEEN", { keys: Object.keys(payload), payload, connections });
  });
  socket.on("ECHO", (...argv) => socket.emit("ECHO", ...argv));
  socket.on("NOARG", (...argv) => socket.emit("NOARG_SEEN", { argc: argv.length }));
  socket.on("WHOAMI", () => socket.emit("WHOAMI", { id: socket.id }));
  socket.on("TRANSPORT", () => socket.emit("TRANSPORT", { name: socket.conn.transport.name }));
  socket.on("LAST_DISCONNECT", () => socket.emit("LAST_DISCONNECT", lastDisconnect || {}));
  socket.on("NUMBERS", () =>
    socket.emit("NUMBERS", { int: 7, whole: 3.0, half: 2.5, neg: -3, max: 2147483647, over: 2147483648 })
  );
  socket.on("BURST", ({ count }) => {
    for (let i = 0; i < count; i += 1) socket.emit("SEQ", { i });
    socket.emit("BURST_DONE", { count });
  });
  socket.on("NO_PAYLOAD", () => socket.emit("EMPTY"));
  socket.on("KICK", () => socket.disconnect(true));
  // Raw Socket.IO packets inside well-formed Engine.IO messages, then a valid event.
  socket.on("MALFORMED", () => {
    const bad = [
      '2["broken", {"a": 1',       // JSON cut short
      '2{"not":"an array"}',       // event data must be an array
      "2[42]",                     // the event's name must be a string
      "2[]",                       // no name at all
      "9hello",                    // no such packet type
      "",                          // nothing
      "2/other,[\"WRONG_NSP\"]",   // a namespace this client never joined
      "0{\"sid\":\"again\"}",      // a second connect
      '51-["BIN",{"_placeholder":true,"num":0}]', // a binary event (followed by its attachment)
    ];
    for (const text of bad) socket.conn.send(text);
    socket.conn.send(Buffer.from([1, 2, 3]));
    // An unknown Engine.IO packet type.
    socket.conn.sendPacket("bogus", "x");
    socket.emit("AFTER_MALFORMED", { ok: true });
  });
  socket.on("PING", (payload) => socket.emit("PONG", payload));
  // What the server knows of this connection: a restored session keeps its id.
  socket.on("SESSION", () => socket.emit("SESSION", { id: socket.id, recovered: socket.recovered, connections }));
  // Cuts the transport as a dropped network would, then sends `count` events the client misses.
  socket.on("DROP", ({ count } = {}) => {
    const id = socket.id;
    socket.conn.close();
    setTimeout(() => {
      for (let i = 0; i < (count || 0); i += 1) io.to(id).emit("MISSED", { i });
      io.to(id).emit("MISSED_DONE", { count: count || 0 });
    }, 50);
  });
  // Messages the client sent, in order, for checking what went out after a drop.
  socket.on("NOTE", (payload) => notes.push(payload));
  socket.on("NOTES", () => socket.emit("NOTES", { notes }));
});

httpServer.listen(port, "127.0.0.1", () => {
  process.stdout.write(`LISTENING ${httpServer.address().port}\n`);
});

process.on("SIGTERM", () => {
  io.close();
  process.exit(0);
});
