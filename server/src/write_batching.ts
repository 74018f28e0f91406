// What the server sends one connection in one turn of the event loop leaves in one write.
//
// Engine.IO writes every packet the moment it is sent, and while a WebSocket write is under way
// the next packets wait for it, so a decided game's RESULTS, UPDATERANKING and MATCHING cost a
// system call each. Here a connection's packets are flushed once, at the end of the turn (in a
// process.nextTick, before any I/O), and over WebSocket the frames go to the kernel
// in one writev: each event is still a frame of its own, as the protocol wants, so every client
// reads them as before. Over long-polling they share one HTTP response, as Engine.IO batches them.

import type { Server } from "socket.io";

/** The parts of an Engine.IO connection this file uses. */
interface EngineConnection {
  flush(): void;
  transport: { name: string; socket?: { _socket?: { cork(): void; uncork(): void } } };
}

export function batchWrites(io: Server): void {
  io.engine.on("connection", (connection: EngineConnection) => {
    const flushNow = connection.flush.bind(connection);
    let due = false;
    const flushTurn = (): void => {
      due = false;
      // The WebSocket's TCP socket: its frames are held until the last one is queued.
      const tcp = connection.transport.name === "websocket" ? connection.transport.socket?._socket : undefined;
      tcp?.cork();
      try {
        flushNow();
      } finally {
        tcp?.uncork();
      }
    };
    connection.flush = (): void => {
      if (due) return;
      due = true;
      process.nextTick(flushTurn);
    };
  });
}
