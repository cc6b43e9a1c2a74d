// The compact form of the colouring answer: the theme's colours once, then per line its token
// count and per token a colour index and a length in UTF-16 units. The page holds the text it
// sent, so the tokens' characters need not come back; cutting that text by the lengths gives
// the same lines as the answer in pairs.
import type { HighlightedLine } from "./commands";

function is_count(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0;
}

// Throws when the answer is misshapen or does not cover exactly the whole text.
export function decode_highlight_spans(answer: unknown, text: string): HighlightedLine[] {
  const { colours, spans } = (answer ?? {}) as { colours?: unknown; spans?: unknown };
  if (!Array.isArray(colours) || !colours.every((c) => typeof c === "string")) {
    throw new TypeError("highlight answer has no colour table");
  }
  if (!Array.isArray(spans)) throw new TypeError("highlight answer has no spans");
  const lines: HighlightedLine[] = [];
  let at = 0;
  let offset = 0;
  while (at < spans.length) {
    const count: unknown = spans[at++];
    if (!is_count(count) || at + 2 * count > spans.length) throw new TypeError("highlight line is cut short");
    const line: HighlightedLine = new Array(count);
    for (let i = 0; i < count; i++) {
      const colour: unknown = colours[spans[at++]];
      const length: unknown = spans[at++];
      if (typeof colour !== "string") throw new TypeError("highlight token has no colour");
      if (!is_count(length) || offset + length > text.length) throw new TypeError("highlight token runs past the text");
      line[i] = [colour, text.slice(offset, offset + length)];
      offset += length;
    }
    lines.push(line);
  }
  if (offset !== text.length) throw new TypeError("highlight answer does not cover the text");
  return lines;
}
