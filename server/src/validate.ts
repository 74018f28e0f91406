// Everything a client sends is read through here: anything that is not exactly the shape the
// game sends comes back as null (or a safe default for the cosmetic fields) and is dropped.

import { Characters, ConnectionType, defaultCharacter } from "./rules";
import { isRoomCodeShape } from "./random";

export const defaultName = "Player";

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

/** Own property only: "__proto__" or "constructor" in a payload must never read through. */
function own(record: Record<string, unknown>, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(record, key) ? record[key] : undefined;
}

export function hasOwn(record: Record<string, unknown>, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

// Control characters and the bidirectional overrides that would let a name rewrite the
// text shown around it.
const UNSAFE_CHARS = /[\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

export function cleanName(value: unknown, maxLength: number): string {
  if (typeof value !== "string") return defaultName;
  const chars = Array.from(value.replace(UNSAFE_CHARS, "").trim());
  const bounded = chars.slice(0, maxLength).join("").trim();
  return bounded === "" ? defaultName : bounded;
}

export function cleanCharacter(value: unknown): string {
  return typeof value === "string" && Characters.includes(value) ? value : defaultCharacter;
}

export type RoomRequest = { kind: "create" } | { kind: "join"; code: string } | { kind: "invalid" };

export interface Setup {
  name: string;
  character: string;
  connectionType: "PUBLIC" | "PRIVATE";
  room: RoomRequest;
  /** The game-service account's bearer token, when the player has one (never logged). */
  token?: string;
  /** The account that token stands for, once the server has looked it up. */
  account?: string;
}

export function parseSetup(payload: unknown, maxNameLength: number): Setup | null {
  if (!isPlainObject(payload)) return null;
  const type = own(payload, "connectionType");
  if (type !== ConnectionType.PUBLIC && type !== ConnectionType.PRIVATE) return null;
  let room: RoomRequest = { kind: "create" };
  const roomId = own(payload, "roomId");
  if (type === ConnectionType.PRIVATE && roomId !== undefined && roomId !== null) {
    // The player typed the code: spaces and letter case are not part of it.
    const code = typeof roomId === "string" ? roomId.trim().toUpperCase() : "";
    room = isRoomCodeShape(code) ? { kind: "join", code } : { kind: "invalid" };
  }
  const token = own(payload, "token");
  return {
    name: cleanName(own(payload, "name"), maxNameLength),
    character: cleanCharacter(own(payload, "character")),
    connectionType: type,
    room,
    ...(typeof token === "string" && token.length <= 64 ? { token } : {}),
  };
}

function handCode(value: unknown, max: number): number | null {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= max ? value : null;
}

/** A public hand: 0 to 4, 3 the magic wand and 4 the super attack. */
export function parsePublicAttack(payload: unknown): number | null {
  if (!isPlainObject(payload)) return null;
  return handCode(own(payload, "attack"), 4);
}

export type RoomMessage =
  | { type: "START" }
  | { type: "SETUP"; key: "maxPlayers" | "turns" | "match_type"; value: number }
  | { type: "ATTACK"; attack: number }
  | { type: "HORN"; player: string }
  | { type: "READYTOMATCH" };

const CONFIG_KEYS = ["maxPlayers", "turns", "match_type"] as const;

export function parseRoomMessage(payload: unknown): RoomMessage | null {
  if (!isPlainObject(payload)) return null;
  switch (own(payload, "type")) {
    case "START":
      return { type: "START" };
    case "READYTOMATCH":
      return { type: "READYTOMATCH" };
    case "ATTACK": {
      // Private rooms have only the three ordinary hands.
      const attack = handCode(own(payload, "attack"), 2);
      return attack === null ? null : { type: "ATTACK", attack };
    }
    case "HORN": {
      const player = own(payload, "player");
      return typeof player === "string" && player.length > 0 && player.length <= 64 ? { type: "HORN", player } : null;
    }
    case "SETUP": {
      const present = CONFIG_KEYS.filter((key) => hasOwn(payload, key));
      const key = present[0];
      if (present.length !== 1 || key === undefined) return null;
      const value = own(payload, key);
      if (typeof value !== "number" || !Number.isInteger(value)) return null;
      return { type: "SETUP", key, value };
    }
    default:
      return null;
  }
}
