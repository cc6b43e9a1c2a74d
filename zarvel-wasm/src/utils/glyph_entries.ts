// Every glyph of a compiled font as name, SVG outline and index, with the font's shared box.
import { draw_outline, glyph_count, head_bounding_box, open_face, type BoundingBox } from "./font_face";
import type { HarfBuzz } from "./harfbuzz";
import { SvgPathBuilder } from "./svg_builder";

export interface GlyphEntry {
  name: string;
  path: string;
  glyph_id: number;
}

export interface GlyphList {
  entries: GlyphEntry[];
  box: BoundingBox;
}

// None when the bytes are no font (HarfBuzz finds no maxp or no whole head table).
export function build_glyph_list(hb: HarfBuzz, bytes: Uint8Array): GlyphList | undefined {
  const opened = open_face(hb, bytes);
  if (!opened) return undefined;
  const box = head_bounding_box(opened.face);
  if (!box) return undefined;
  const entries: GlyphEntry[] = [];
  const count = glyph_count(opened.face);
  for (let glyph_id = 0; glyph_id < count; glyph_id++) {
    const builder = new SvgPathBuilder();
    draw_outline(hb, opened.font, glyph_id, builder);
    // HarfBuzz names a glyph from the post table or the CFF charset, else "gid" and its index.
    entries.push({ name: opened.font.glyphName(glyph_id), path: builder.path, glyph_id });
  }
  return { entries, box };
}

export function glyph_lists_equal(a: GlyphList | undefined, b: GlyphList | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  if (
    a.box.x_min !== b.box.x_min ||
    a.box.y_min !== b.box.y_min ||
    a.box.x_max !== b.box.x_max ||
    a.box.y_max !== b.box.y_max ||
    a.entries.length !== b.entries.length
  ) {
    return false;
  }
  return a.entries.every((entry, i) => {
    const other = b.entries[i];
    return entry.glyph_id === other.glyph_id && entry.name === other.name && entry.path === other.path;
  });
}

const i16 = (value: number) => (value << 16) >> 16;

// "x y width height" in font units; the differences wrap around in 16 bits like the box's fields.
export function view_box_text(box: BoundingBox): string {
  return `${box.x_min} ${box.y_min} ${i16(box.x_max - box.x_min)} ${i16(box.y_max - box.y_min)}`;
}
