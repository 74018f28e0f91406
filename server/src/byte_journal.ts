// The last `length` events sent to one socket, as the UTF-8 bytes of their encodings, in one
// buffer outside the JavaScript heap.
//
// Kept as strings, every event a process sends lives long enough (a journal's length of events)
// to be moved into the collector's old generation and die there, so a busy process's old
// generation fills with dead journal strings and its major collections come often and long. Here
// an event's text is copied into its socket's buffer and left to die young; the buffer is
// compacted when full (the bytes of events pushed out of the journal are dropped) and grows only
// when the kept events need it, so it holds at most 1.5 times their bytes and the newest event's.

/** An event as it was sent: the packet's encoding ("2[...]"), or its arguments where it has none. */
export type JournalEvent = string | unknown[];

const FIRST_CAPACITY = 1024;

export class ByteJournal {
  /** Events recorded so far: the newest one's number (from 1). */
  count = 0;
  private bytes = Buffer.alloc(0);
  /** Bytes dropped from the buffer's front so far: positions below are absolute. */
  private base = 0;
  /** Absolute end of the bytes written. */
  private end = 0;
  /** Event n's absolute start and byte size sit at slot (n - 1) % length; size -1 is a packet kept whole. */
  private readonly starts: Float64Array;
  private readonly sizes: Int32Array;
  /** Packets without an encoding (binary arguments), by event number. */
  private readonly whole = new Map<number, unknown[]>();

  constructor(readonly length: number) {
    this.starts = new Float64Array(length);
    this.sizes = new Int32Array(length);
  }

  /** Bytes the buffer holds (kept events and the dropped ones not yet compacted away). */
  get capacity(): number {
    return this.bytes.length;
  }

  /** Events kept: the last `length`, or all of them while fewer were recorded. */
  get kept(): number {
    return Math.min(this.count, this.length);
  }

  /** Keeps event `count + 1`. */
  push(event: JournalEvent): void {
    const n = this.count + 1;
    const slot = (n - 1) % this.length;
    this.whole.delete(n - this.length); // pushed out of the journal now
    this.count = n;
    if (typeof event !== "string") {
      this.whole.set(n, event);
      this.starts[slot] = this.end;
      this.sizes[slot] = -1;
      return;
    }
    const size = Buffer.byteLength(event, "utf8");
    this.reserve(size);
    this.bytes.write(event, this.end - this.base, size, "utf8");
    this.starts[slot] = this.end;
    this.sizes[slot] = size;
    this.end += size;
  }

  /** Event n, if kept. */
  get(n: number): JournalEvent | undefined {
    if (n < 1 || n > this.count || n <= this.count - this.length) return undefined;
    const slot = (n - 1) % this.length;
    const size = this.sizes[slot] as number;
    if (size < 0) return this.whole.get(n);
    const at = (this.starts[slot] as number) - this.base;
    return this.bytes.toString("utf8", at, at + size);
  }

  /** Room for `size` more bytes: the dropped events' bytes compacted away, the buffer grown if still short. */
  private reserve(size: number): void {
    if (this.end - this.base + size <= this.bytes.length) return;
    // The oldest event kept after this push is the one `length - 1` back from the newest.
    const oldest = Math.max(1, this.count - this.length + 1);
    const from = oldest < this.count ? (this.starts[(oldest - 1) % this.length] as number) : this.end;
    const live = this.end - from;
    // Compacted in place while that leaves at least a third of the buffer free (so a byte is moved
    // at most twice however long the socket lives); grown to 1.5 times what it must hold otherwise.
    const need = live + size;
    const target = 3 * need <= 2 * this.bytes.length ? this.bytes : Buffer.allocUnsafeSlow(Math.max(FIRST_CAPACITY, Math.ceil(1.5 * need)));
    this.bytes.copy(target, 0, from - this.base, this.end - this.base);
    this.bytes = target;
    this.base = from;
  }
}
