// The reference side of the Socket.IO benchmark: socket.io-client does sequential PING → PONG round
// trips against peer.js and prints one JSON line with its figures.
//
//   node bench-client.js URL ROUNDS WARMUP websocket|polling
"use strict";
const { io } = require("socket.io-client");

const [url, roundsText, warmupText, mode] = process.argv.slice(2);
const rounds = Number(roundsText);
const warmup = Number(warmupText);
const base = new URL(url);
const socket = io(base.origin, {
  path: base.pathname,
  transports: mode === "polling" ? ["polling"] : ["polling", "websocket"],
});

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function ready(callback) {
  // Measure on the transport the session settles on.
  const want = mode === "polling" ? "polling" : "websocket";
  const check = () => (socket.io.engine.transport.name === want ? callback() : setTimeout(check, 10));
  check();
}

socket.once("connect", () =>
  ready(() => {
    const samples = [];
    let seq = 0;
    let sentAt = 0n;
    let started = 0n;
    const send = () => {
      sentAt = process.hrtime.bigint();
      socket.emit("PING", { seq });
    };
    socket.on("PONG", (payload) => {
      if (payload.seq !== seq) return;
      const now = process.hrtime.bigint();
      if (seq >= warmup) samples.push(Number(now - sentAt) / 1e3);
      if (seq === warmup) started = sentAt;
      seq += 1;
      if (seq < warmup + rounds) return send();
      const seconds = Number(now - started) / 1e9;
      samples.sort((a, b) => a - b);
      process.stdout.write(
        JSON.stringify({
          rounds,
          roundTripsPerSecond: rounds / seconds,
          p50us: percentile(samples, 50),
          p99us: percentile(samples, 99),
        }) + "\n"
      );
      socket.disconnect();
      process.exit(0);
    });
    send();
  })
);
socket.on("connect_error", (e) => {
  process.stderr.write(`bench-client: ${e.message}\n`);
});
setTimeout(() => {
  process.stderr.write("bench-client: gave up after 120 s\n");
  process.exit(1);
}, 120000).unref();
