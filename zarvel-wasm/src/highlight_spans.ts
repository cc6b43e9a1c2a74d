// The compact form of the colouring answer: the theme's colours once, then per line its token
// count and per token a colour index and a length in UTF-16 units. The page holds the text it
// sent, so the tokens' characters need not come back; cutting that text by the lengths gives
// the same lines as the answer in pairs.
import type { HighlightedLine } from "./commands";

function is_count(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0;
}

// Cuts the text line by line, so a long answer can be decoded a part at a time.
class SpanDecoder {
  readonly lines: HighlightedLine[] = [];
  private at = 0;
  private offset = 0;
  private readonly colours: unknown[];
  private readonly spans: unknown[];

  constructor(
    answer: unknown,
    private readonly text: string,
  ) {
    const { colours, spans } = (answer ?? {}) as { colours?: unknown; spans?: unknown };
    if (!Array.isArray(colours) || !colours.every((c) => typeof c === "string")) {
      throw new TypeError("highlight answer has no colour table");
    }
    if (!Array.isArray(spans)) throw new TypeError("highlight answer has no spans");
    this.colours = colours;
    this.spans = spans;
  }

  done(): boolean {
    return this.at >= this.spans.length;
  }

  // Decodes up to `count` more lines.
  step(count: number): void {
    const { spans, colours, text, lines } = this;
    for (let n = 0; n < count && this.at < spans.length; n++) {
      const line_count: unknown = spans[this.at++];
      if (!is_count(line_count) || this.at + 2 * line_count > spans.length) {
        throw new TypeError("highlight line is cut short");
      }
      const line: HighlightedLine = new Array(line_count);
      for (let i = 0; i < line_count; i++) {
        const colour: unknown = colours[spans[this.at++] as number];
        const length: unknown = spans[this.at++];
        if (typeof colour !== "string") throw new TypeError("highlight token has no colour");
        if (!is_count(length) || this.offset + length > text.length) {
          throw new TypeError("highlight token runs past the text");
        }
        line[i] = [colour, text.slice(this.offset, this.offset + length)];
        this.offset += length;
      }
      lines.push(line);
    }
  }

  finish(): HighlightedLine[] {
    if (this.offset !== this.text.length) throw new TypeError("highlight answer does not cover the text");
    return this.lines;
  }
}

// Throws when the answer is misshapen or does not cover exactly the whole text.
export function decode_highlight_spans(answer: unknown, text: string): HighlightedLine[] {
  const decoder = new SpanDecoder(answer, text);
  decoder.step(Infinity);
  return decoder.finish();
}

const LINES_PER_STEP = 512;

// The next frame, so that the page is drawn between two parts (timers alone can run back to back
// ahead of drawing); a window that draws no frames (hidden) still goes on after a short while.
function next_task(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 50);
    if (typeof requestAnimationFrame === "function") {
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      });
    }
  });
}

// The same, giving the page back its main thread whenever `budget_ms` have gone by, so that a
// colouring of 100,000 lines never holds a frame up by itself.
export async function decode_highlight_spans_paced(
  answer: unknown,
  text: string,
  budget_ms = 25,
  pause: () => Promise<void> = next_task,
): Promise<HighlightedLine[]> {
  const decoder = new SpanDecoder(answer, text);
  let started = performance.now();
  while (!decoder.done()) {
    decoder.step(LINES_PER_STEP);
    if (!decoder.done() && performance.now() - started >= budget_ms) {
      await pause();
      started = performance.now();
    }
  }
  return decoder.finish();
}
