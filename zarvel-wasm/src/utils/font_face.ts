// Opening compiled font bytes with HarfBuzz and reading what the preview and the grid need.
import type { Blob, Face, Font } from "harfbuzzjs";

import type { HarfBuzz } from "./harfbuzz";
import type { OutlineSink } from "./outline_sink";
import { record_outline } from "./outline_recorder";

export interface OpenFace {
  face: Face;
  font: Font;
}

// HarfBuzz copies the bytes into its own memory for a blob, and frees it only when the
// blob is collected: one blob per byte array keeps typing over a large font from filling
// that memory, while every caller still makes its own face and font.
const blobs = new WeakMap<Uint8Array, Blob>();

export function open_face(hb: HarfBuzz, bytes: Uint8Array): OpenFace | undefined {
  let blob = blobs.get(bytes);
  if (!blob) {
    blob = new hb.Blob(bytes);
    blobs.set(bytes, blob);
  }
  const face = new hb.Face(blob, 0);
  // HarfBuzz answers an empty face for bytes that are no font; every font has a maxp table.
  if (!face.referenceTable("maxp")) return undefined;
  return { face, font: new hb.Font(face) };
}

export function glyph_count(face: Face): number {
  const maxp = face.referenceTable("maxp");
  return maxp && maxp.length >= 6 ? (maxp[4] << 8) | maxp[5] : 0;
}

export interface BoundingBox {
  x_min: number;
  y_min: number;
  x_max: number;
  y_max: number;
}

// The font-wide box of the head table, as signed 16-bit values; none without a whole head table.
export function head_bounding_box(face: Face): BoundingBox | undefined {
  const head = face.referenceTable("head");
  if (!head || head.length < 44) return undefined;
  const view = new DataView(head.buffer, head.byteOffset, head.byteLength);
  return { x_min: view.getInt16(36), y_min: view.getInt16(38), x_max: view.getInt16(40), y_max: view.getInt16(42) };
}

// Feeds the glyph's outline into the sink; answers whether the glyph has one.
export function draw_outline(hb: HarfBuzz, font: Font, glyph_id: number, sink: OutlineSink): boolean {
  return record_outline(hb, font, glyph_id, sink);
}
