// Messages from one node to the node that owns a player's run or room: a client's event, a join,
// a drop, a return, a leave. Each goes into the owner's inbox, a Redis stream that only the owner
// reads, by one script that finds the owner and appends in one step. A message written while
// Redis is away waits in the connection's queue and is appended when Redis is back; one whose
// answer was lost with the connection is sent again, and the owner skips what it has already
// read (every message carries its sender's node id and a number that only grows). So a message
// arrives at least once, in the order it was sent, and acts once. A message for a player that
// has no run or room anywhere goes nowhere. Some messages are written by the script that makes
// the change they tell of (a run paired away from its node), in the same step.

import type { Redis } from "ioredis";
import type { Logger } from "./log";

// Finds the owner of a room (by code) or of a player's run or seat, and appends the message to
// that node's inbox. Returns the owner, or false when there is none.
const FORWARD = `
local runPrefix, roomPrefix, memberPrefix, inboxPrefix = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
local id, code, from, seq, body, maxLen = ARGV[5], ARGV[6], ARGV[7], ARGV[8], ARGV[9], ARGV[10]
local owner = false
if code ~= '' then
  owner = redis.call('HGET', roomPrefix .. code, 'owner')
else
  owner = redis.call('HGET', runPrefix .. id, 'owner')
  if not owner then
    local room = redis.call('GET', memberPrefix .. id)
    if room then owner = redis.call('HGET', roomPrefix .. room, 'owner') end
  end
end
if not owner then return false end
redis.call('XADD', inboxPrefix .. owner, 'MAXLEN', '~', maxLen, '*', 'from', from, 'seq', seq, 'body', body)
return owner
`;

export interface InboxKeys {
  runPrefix: string;
  roomPrefix: string;
  memberPrefix: string;
  inboxPrefix: string;
}

/** Entries an inbox keeps at most (about): far more than a node reads between two reads. */
export const INBOX_MAX_LEN = 100_000;
/** How long one read waits for new entries before it asks again. */
const BLOCK_MS = 2000;

export class Inbox<M> {
  private seq = 0;
  private stopped = false;
  /** Per sending node, the highest number read: anything at or below it is a repeat. */
  private readonly seen = new Map<string, number>();

  constructor(
    private readonly redis: Redis,
    private readonly reader: Redis,
    private readonly nodeId: string,
    private readonly keys: InboxKeys,
    private readonly log: Logger,
    private readonly receive: (message: M) => void,
  ) {
    redis.defineCommand("jForward", { numberOfKeys: 0, lua: FORWARD });
  }

  private get key(): string {
    return this.keys.inboxPrefix + this.nodeId;
  }

  /**
   * Sends a message to the owner of `target` (a room code, or a player's id). Resolves with the
   * owner, or null when nobody owns it.
   */
  send(message: M, target: { code: string } | { id: string }): Promise<string | null> {
    this.seq += 1;
    const k = this.keys;
    const run = (this.redis as unknown as Record<string, (...args: (string | number)[]) => Promise<string | null>>).jForward!;
    return run.call(
      this.redis, k.runPrefix, k.roomPrefix, k.memberPrefix, k.inboxPrefix,
      "id" in target ? target.id : "", "code" in target ? target.code : "",
      this.nodeId, this.seq, JSON.stringify(message), INBOX_MAX_LEN,
    );
  }

  /** Reads this node's inbox until `stop()`. */
  start(): void {
    void this.read("0");
  }

  stop(): void {
    this.stopped = true;
    this.reader.disconnect();
  }

  private async read(from: string): Promise<void> {
    let last = from;
    while (!this.stopped) {
      let batch: [string, string[]][] = [];
      try {
        const answer = await this.reader.xread("COUNT", 500, "BLOCK", BLOCK_MS, "STREAMS", this.key, last);
        batch = answer?.[0]?.[1] ?? [];
      } catch {
        if (this.stopped) return;
        // Redis away: the connection tries again by itself; so does this loop, a little later.
        await new Promise((resolve) => setTimeout(resolve, 200).unref());
        continue;
      }
      for (const [entryId, fields] of batch) {
        last = entryId;
        this.deliver(fields);
      }
      // What is read is not needed any more.
      if (batch.length > 0) this.redis.xtrim(this.key, "MINID", last).catch(() => undefined);
    }
  }

  private deliver(fields: string[]): void {
    const field = (name: string): string | undefined => {
      const at = fields.indexOf(name);
      return at < 0 ? undefined : fields[at + 1];
    };
    const from = field("from") ?? "";
    // A message a script wrote along with the change it tells of is there once, with no number.
    const numbered = field("seq");
    if (numbered !== undefined) {
      const seq = Number(numbered);
      if ((this.seen.get(from) ?? 0) >= seq) return;
      this.seen.set(from, seq);
    }
    try {
      this.receive(JSON.parse(field("body") ?? "null") as M);
    } catch (error) {
      this.log.error("node.inbox_failed", { error });
    }
  }
}
