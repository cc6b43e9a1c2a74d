// Outline sink that writes a glyph's outline as SVG path data in font units.
import type { OutlineSink } from "./outline_sink";
import { float32_text } from "./float32_text";

export class SvgPathBuilder implements OutlineSink {
  path = "";

  private put(command: string, ...coordinates: number[]): void {
    let text = command;
    for (const value of coordinates) text += ` ${float32_text(value)}`;
    this.path += `${text} `;
  }

  move_to(x: number, y: number): void {
    this.put("M", x, y);
  }

  line_to(x: number, y: number): void {
    this.put("L", x, y);
  }

  quad_to(x1: number, y1: number, x: number, y: number): void {
    this.put("Q", x1, y1, x, y);
  }

  curve_to(x1: number, y1: number, x2: number, y2: number, x: number, y: number): void {
    this.put("C", x1, y1, x2, y2, x, y);
  }

  close(): void {
    this.path += "Z ";
  }
}
