// What the game logic needs of a connected client: its id and a way to send it an event.
// Socket.IO sockets are peers; the computer opponent is not one.

export interface Peer {
  readonly id: string;
  emit(event: string, payload?: unknown): unknown;
}

/** Runs a timer or handler body so that a fault in it is logged instead of ending the process. */
export type Guard = (what: string, body: () => void) => void;

export interface Clock {
  now(): number;
  setTimeout(body: () => void, ms: number): NodeJS.Timeout;
}

export const systemClock: Clock = {
  now: () => Date.now(),
  setTimeout: (body, ms) => {
    const handle = setTimeout(body, ms);
    handle.unref();
    return handle;
  },
};
