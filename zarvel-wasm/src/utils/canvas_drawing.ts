// Drawing shaped glyphs on the preview canvas.
import { draw_outline, open_face } from "./font_face";
import type { HarfBuzz } from "./harfbuzz";
import type { OutlineSink } from "./outline_sink";
import type { GlyphInfo } from "./shaping";

export const CANVAS_WIDTH = 1200;
export const CANVAS_HEIGHT = 400;
export const BASELINE_Y = 280;
export const BASELINE_COLOUR = "#f39c12";
export const PEN_START_X = 50;
export const SCALE = 0.12;
export const GLYPH_FILL = "#7f7f7f";

// Maps font units (y up) onto canvas pixels (y down) around an origin.
export class CanvasPathBuilder implements OutlineSink {
  constructor(
    private readonly context: CanvasRenderingContext2D,
    private readonly scale: number,
    private readonly origin_x: number,
    private readonly origin_y: number,
  ) {}

  private x(value: number): number {
    return this.origin_x + this.scale * value;
  }

  private y(value: number): number {
    return this.origin_y - this.scale * value;
  }

  move_to(x: number, y: number): void {
    this.context.moveTo(this.x(x), this.y(y));
  }

  line_to(x: number, y: number): void {
    this.context.lineTo(this.x(x), this.y(y));
  }

  quad_to(x1: number, y1: number, x: number, y: number): void {
    this.context.quadraticCurveTo(this.x(x1), this.y(y1), this.x(x), this.y(y));
  }

  curve_to(x1: number, y1: number, x2: number, y2: number, x: number, y: number): void {
    this.context.bezierCurveTo(this.x(x1), this.y(y1), this.x(x2), this.y(y2), this.x(x), this.y(y));
  }

  close(): void {
    this.context.closePath();
  }
}

// Clears and redraws the whole canvas; a font HarfBuzz cannot open leaves it cleared.
export function draw_glyphs(
  hb: HarfBuzz,
  context: CanvasRenderingContext2D,
  bytes: Uint8Array,
  glyphs: readonly GlyphInfo[],
): void {
  context.clearRect(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
  const opened = open_face(hb, bytes);
  if (!opened) return;
  context.strokeStyle = BASELINE_COLOUR;
  context.lineWidth = 1;
  context.beginPath();
  context.moveTo(0, BASELINE_Y);
  context.lineTo(CANVAS_WIDTH, BASELINE_Y);
  context.stroke();
  let pen = PEN_START_X;
  for (const glyph of glyphs) {
    context.fillStyle = GLYPH_FILL;
    context.beginPath();
    const builder = new CanvasPathBuilder(
      context,
      SCALE,
      pen + SCALE * glyph.x_offset,
      BASELINE_Y - SCALE * glyph.y_offset,
    );
    if (draw_outline(hb, opened.font, glyph.glyph_id, builder)) context.fill();
    pen += SCALE * glyph.x_advance;
  }
}
