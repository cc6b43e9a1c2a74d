// What a glyph outline is fed into, in font units with y growing upwards.
export interface OutlineSink {
  move_to(x: number, y: number): void;
  line_to(x: number, y: number): void;
  quad_to(x1: number, y1: number, x: number, y: number): void;
  curve_to(x1: number, y1: number, x2: number, y2: number, x: number, y: number): void;
  close(): void;
}
