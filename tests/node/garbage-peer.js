// An HTTP server that is not a Socket.IO server: every request gets a different kind of nonsense.
// Prints "LISTENING <port>".
"use strict";
const http = require("http");

const args = process.argv.slice(2);
const portAt = args.indexOf("--port");
const port = portAt >= 0 ? Number(args[portAt + 1]) : 0;

const answers = [
  [200, "hello"],
  [200, "0{not json"],
  [200, '0{"sid":""}'],
  [200, '0{"sid":"x","pingInterval":"soon"}'],
  [200, ""],
  [500, "oops"],
  [200, "\x1e\x1e\x1e"],
];
let next = 0;
const server = http.createServer((req, res) => {
  const [status, body] = answers[next++ % answers.length];
  res.writeHead(status, { "Content-Type": "text/plain" });
  res.end(body);
});
server.listen(port, "127.0.0.1", () => process.stdout.write(`LISTENING ${server.address().port}\n`));
