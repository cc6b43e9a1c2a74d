// Glyph outlines recorded inside WebAssembly. HarfBuzz calls its drawing callbacks once per
// segment; callbacks written in JavaScript cost a crossing out of WebAssembly each, which for a
// large font is most of the time spent drawing. These callbacks are a tiny WebAssembly module of
// our own that appends each segment to its memory, so a whole glyph is one call from here.
import type { Font } from "harfbuzzjs";

import type { HarfBuzz } from "./harfbuzz";
import type { OutlineSink } from "./outline_sink";

// Each record is its operation followed by its points, all 32-bit floats (HarfBuzz's own numbers).
const enum Operation {
  MoveTo,
  LineTo,
  QuadTo,
  CurveTo,
  Close,
}

// The callbacks as HarfBuzz calls them: draw funcs, draw data, draw state, the coordinates, user data.
const CALLBACKS = [
  { operation: Operation.MoveTo, coordinates: 2, setter: "hb_draw_funcs_set_move_to_func" },
  { operation: Operation.LineTo, coordinates: 2, setter: "hb_draw_funcs_set_line_to_func" },
  { operation: Operation.QuadTo, coordinates: 4, setter: "hb_draw_funcs_set_quadratic_to_func" },
  { operation: Operation.CurveTo, coordinates: 6, setter: "hb_draw_funcs_set_cubic_to_func" },
  { operation: Operation.Close, coordinates: 0, setter: "hb_draw_funcs_set_close_path_func" },
] as const;

const I32 = 0x7f;
const F32 = 0x7d;

function unsigned_leb(value: number): number[] {
  const bytes: number[] = [];
  do {
    let byte = value & 0x7f;
    value >>>= 7;
    if (value) byte |= 0x80;
    bytes.push(byte);
  } while (value);
  return bytes;
}

const vector = (items: number[][]) => [...unsigned_leb(items.length), ...items.flat()];
const section = (id: number, content: number[]) => [id, ...unsigned_leb(content.length), ...content];
const name = (text: string) => [...unsigned_leb(text.length), ...Array.from(text, (c) => c.charCodeAt(0))];
const f32_bytes = (value: number) => Array.from(new Uint8Array(new Float32Array([value]).buffer));

function signature(coordinates: number): number[] {
  return [I32, I32, I32, ...Array<number>(coordinates).fill(F32), I32];
}

// Appends the operation and its coordinates at the cursor, growing the memory by a page when the
// record would not fit, and moves the cursor past it.
function recording_body(operation: Operation, coordinates: number): number[] {
  const size = 4 * (1 + coordinates);
  const code = [
    // if (cursor + size > memory.size << 16) drop(memory.grow(1))
    0x23, 0, 0x41, ...unsigned_leb(size), 0x6a, 0x3f, 0, 0x41, 16, 0x74, 0x4b,
    0x04, 0x40, 0x41, 1, 0x40, 0, 0x1a, 0x0b,
    // f32.store(cursor, operation)
    0x23, 0, 0x43, ...f32_bytes(operation), 0x38, 2, 0,
  ];
  for (let i = 0; i < coordinates; i++) {
    // f32.store offset=4(i+1) (cursor, coordinate i): the coordinates follow the three pointers
    code.push(0x23, 0, 0x20, 3 + i, 0x38, 2, ...unsigned_leb(4 * (i + 1)));
  }
  // cursor += size
  code.push(0x23, 0, 0x41, ...unsigned_leb(size), 0x6a, 0x24, 0, 0x0b);
  return [...unsigned_leb(code.length + 1), 0, ...code];
}

export function recorder_module_bytes(): Uint8Array<ArrayBuffer> {
  const types = CALLBACKS.map(({ coordinates }) => [0x60, ...vector(signature(coordinates).map((t) => [t])), 0]);
  const exports = [
    [...name("memory"), 2, 0],
    [...name("cursor"), 3, 0],
    ...CALLBACKS.map(({ setter }, i) => [...name(setter), 0, i]),
  ];
  return new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    ...section(1, vector(types)),
    ...section(3, vector(CALLBACKS.map((_, i) => [i]))),
    ...section(5, vector([[0, 1]])),
    ...section(6, vector([[I32, 1, 0x41, 0, 0x0b]])),
    ...section(7, vector(exports)),
    ...section(10, vector(CALLBACKS.map(({ operation, coordinates }) => recording_body(operation, coordinates)))),
  ]);
}

interface Recorder {
  memory: WebAssembly.Memory;
  cursor: WebAssembly.Global;
  draw_funcs: number;
  draw_glyph: (font: number, glyph_id: number, funcs: number, data: number) => number;
  floats: Float32Array;
}

const recorders = new WeakMap<HarfBuzz, Recorder>();

function recorder_of(hb: HarfBuzz): Recorder {
  let recorder = recorders.get(hb);
  if (recorder) return recorder;
  const instance = new WebAssembly.Instance(new WebAssembly.Module(recorder_module_bytes()));
  const exports = instance.exports as Record<string, unknown>;
  const raw = hb.raw.wasmExports;
  const draw_funcs = raw.hb_draw_funcs_create();
  for (const { coordinates, setter } of CALLBACKS) {
    const sig = `viii${"f".repeat(coordinates)}i`;
    raw[setter](draw_funcs, hb.raw.addFunction(exports[setter] as () => void, sig), 0, 0);
  }
  const memory = exports.memory as WebAssembly.Memory;
  recorder = {
    memory,
    cursor: exports.cursor as WebAssembly.Global,
    draw_funcs,
    draw_glyph: raw.hb_font_draw_glyph_or_fail,
    floats: new Float32Array(memory.buffer),
  };
  recorders.set(hb, recorder);
  return recorder;
}

// Feeds the glyph's outline into the sink; answers whether the glyph has one.
export function record_outline(hb: HarfBuzz, font: Font, glyph_id: number, sink: OutlineSink): boolean {
  const recorder = recorder_of(hb);
  recorder.cursor.value = 0;
  const drawn = recorder.draw_glyph(font.ptr, glyph_id, recorder.draw_funcs, 0) !== 0;
  // A grown memory has a new buffer.
  if (recorder.floats.buffer !== recorder.memory.buffer) recorder.floats = new Float32Array(recorder.memory.buffer);
  const f = recorder.floats;
  const end = (recorder.cursor.value as number) / 4;
  for (let i = 0; i < end; ) {
    switch (f[i] as Operation) {
      case Operation.MoveTo:
        sink.move_to(f[i + 1], f[i + 2]);
        i += 3;
        break;
      case Operation.LineTo:
        sink.line_to(f[i + 1], f[i + 2]);
        i += 3;
        break;
      case Operation.QuadTo:
        sink.quad_to(f[i + 1], f[i + 2], f[i + 3], f[i + 4]);
        i += 5;
        break;
      case Operation.CurveTo:
        sink.curve_to(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6]);
        i += 7;
        break;
      default:
        sink.close();
        i += 1;
    }
  }
  return drawn;
}
