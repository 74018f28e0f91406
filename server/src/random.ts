// Game draws come from a seedable generator so that a seeded server replays the same games;
// room codes and room event names come from the system's secure source, seed or not,
// since knowing one must not let anybody guess another.

import { randomBytes, randomInt } from "node:crypto";

export class Rng {
  private state: number;

  constructor(seed?: number) {
    this.state = (seed ?? randomInt(0, 0xffffffff)) >>> 0;
  }

  /** A float in [0, 1). mulberry32: small, fast, and good enough for game draws. */
  next(): number {
    this.state = (this.state + 0x6d2b79f5) >>> 0;
    let t = this.state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }

  /** An integer in [min, max). */
  int(min: number, max: number): number {
    return min + Math.floor(this.next() * (max - min));
  }

  pick<T>(items: readonly T[]): T {
    if (items.length === 0) throw new RangeError("pick from an empty list");
    return items[this.int(0, items.length)] as T;
  }

  shuffle<T>(items: T[]): T[] {
    for (let i = items.length - 1; i > 0; i--) {
      const j = this.int(0, i + 1);
      const swap = items[i] as T;
      items[i] = items[j] as T;
      items[j] = swap;
    }
    return items;
  }
}

// No 0/O, 1/I/L: the code is read aloud and typed on a phone.
const CODE_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

/** A private room code: 8 characters of 31, about 40 bits. */
export function newRoomCode(): string {
  let code = "";
  while (code.length < 8) {
    const bytes = randomBytes(16);
    for (const byte of bytes) {
      // Rejection sampling keeps every character equally likely.
      if (byte < 248 && code.length < 8) code += CODE_ALPHABET[byte % 31];
    }
  }
  return code;
}

export function isRoomCodeShape(text: string): boolean {
  return /^[A-Z0-9]{1,16}$/.test(text);
}

/** The event name of one public game: unguessable, and never one of the protocol's own names. */
export function newGameRoomName(): string {
  return "room-" + randomBytes(9).toString("base64url");
}
