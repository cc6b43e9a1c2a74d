// Shaping a line of text with a compiled font.
import { feature_settings, type FeatureInfo } from "./feature_settings";
import { open_face } from "./font_face";
import type { HarfBuzz } from "./harfbuzz";

export interface GlyphInfo {
  glyph_id: number;
  cluster: number;
  x_advance: number;
  y_advance: number;
  x_offset: number;
  y_offset: number;
}

// The wrapper adds text as UTF-16, whose clusters are UTF-16 offsets; the preview's clusters
// are UTF-8 byte offsets, so the text goes in through hb_buffer_add_utf8.
function add_utf8(hb: HarfBuzz, buffer: number, text: string): void {
  const bytes = new TextEncoder().encode(text);
  const exports = hb.raw.wasmExports;
  const pointer = exports.malloc(Math.max(bytes.length, 1));
  try {
    hb.raw.HEAPU8.set(bytes, pointer); // read after malloc: growing memory replaces the view
    exports.hb_buffer_add_utf8(buffer, pointer, bytes.length, 0, bytes.length);
  } finally {
    exports.free(pointer);
  }
}

// None when the bytes are no font.
export function shape_text(
  hb: HarfBuzz,
  bytes: Uint8Array,
  text: string,
  features: readonly FeatureInfo[],
): GlyphInfo[] | undefined {
  const opened = open_face(hb, bytes);
  if (!opened) return undefined;
  const buffer = new hb.Buffer();
  add_utf8(hb, buffer.ptr, text);
  buffer.guessSegmentProperties();
  // A tag of any four bytes (spaces, zeros) survives the wrapper as one character per byte.
  const settings = feature_settings(features).map(
    (s) => new hb.Feature(String.fromCharCode(...s.tag), s.value, s.start, s.end),
  );
  hb.shape(opened.font, buffer, settings);
  return buffer.getGlyphInfosAndPositions().map((glyph) => ({
    glyph_id: glyph.codepoint & 0xffff,
    cluster: glyph.cluster >>> 0,
    x_advance: Math.fround(glyph.xAdvance ?? 0),
    y_advance: Math.fround(glyph.yAdvance ?? 0),
    x_offset: Math.fround(glyph.xOffset ?? 0),
    y_offset: Math.fround(glyph.yOffset ?? 0),
  }));
}
