// Outline sink that writes a glyph's outline as SVG path data in font units.
import type { OutlineSink } from "./outline_sink";
import { float32_text as t } from "./float32_text";

// Each command writes its text in one piece: a large font has hundreds of thousands of them.
export class SvgPathBuilder implements OutlineSink {
  path = "";

  move_to(x: number, y: number): void {
    this.path += `M ${t(x)} ${t(y)} `;
  }

  line_to(x: number, y: number): void {
    this.path += `L ${t(x)} ${t(y)} `;
  }

  quad_to(x1: number, y1: number, x: number, y: number): void {
    this.path += `Q ${t(x1)} ${t(y1)} ${t(x)} ${t(y)} `;
  }

  curve_to(x1: number, y1: number, x2: number, y2: number, x: number, y: number): void {
    this.path += `C ${t(x1)} ${t(y1)} ${t(x2)} ${t(y2)} ${t(x)} ${t(y)} `;
  }

  close(): void {
    this.path += "Z ";
  }
}
