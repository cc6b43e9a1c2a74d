import { describe, expect, it } from "vitest";

import type { BoundFunction } from "./bridge";
import { highlight_fea } from "./commands";
import { decode_highlight_spans, decode_highlight_spans_paced } from "./highlight_spans";

const colours = ["rgb(192, 197, 206)", "rgb(180, 142, 173)", "rgb(101, 115, 126)"];
const [plain, keyword, comment] = colours;

describe("decode_highlight_spans", () => {
  it.each([
    ["no text", "", [], []],
    ["one line", "feature liga {\n", [3, 1, 7, 0, 1, 0, 7], [[[keyword, "feature"], [plain, " "], [plain, "liga {\n"]]]],
    ["lines without a final line feed", "# x\nsub", [1, 2, 4, 1, 0, 3], [[[comment, "# x\n"]], [[plain, "sub"]]]],
    ["non-ASCII text, counted in UTF-16 units", "# café 😀\n", [2, 2, 1, 2, 9], [[[comment, "#"], [comment, " café 😀\n"]]]],
    ["an empty line", "a", [0, 1, 0, 1], [[], [[plain, "a"]]]],
  ])("cuts %s", (_name, text, spans, lines) => {
    expect(decode_highlight_spans({ colours, spans }, text)).toEqual(lines);
  });

  it.each([
    ["no answer", null, "a"],
    ["a list", [[["rgb(1, 2, 3)", "a"]]], "a"],
    ["no colour table", { spans: [1, 0, 1] }, "a"],
    ["a colour that is not a text", { colours: [3], spans: [1, 0, 1] }, "a"],
    ["a colour index past the table", { colours, spans: [1, 9, 1] }, "a"],
    ["a line cut short", { colours, spans: [2, 0, 1] }, "a"],
    ["a fractional length", { colours, spans: [1, 0, 0.5] }, "a"],
    ["a negative count", { colours, spans: [-1] }, "a"],
    ["a token past the text", { colours, spans: [1, 0, 2] }, "a"],
    ["tokens short of the text", { colours, spans: [1, 0, 1] }, "ab"],
  ])("refuses %s", (_name, answer, text) => {
    expect(() => decode_highlight_spans(answer, text)).toThrow(TypeError);
  });
});

describe("decode_highlight_spans_paced", () => {
  // 2,000 lines of "sub a;" with a line feed each, but the last.
  const text = Array.from({ length: 2000 }, (_, i) => `sub a${i};`).join("\n");
  const spans = text.split("\n").flatMap((line, i, all) => [2, 1, 3, 0, line.length - 3 + (i < all.length - 1 ? 1 : 0)]);

  it("gives the thread back between parts over its budget and answers what the whole decode answers", async () => {
    let pauses = 0;
    const lines = await decode_highlight_spans_paced({ colours, spans }, text, 0, async () => void pauses++);
    expect(lines).toEqual(decode_highlight_spans({ colours, spans }, text));
    expect(pauses).toBeGreaterThan(1);
    const at_once = await decode_highlight_spans_paced({ colours, spans }, text, 1e9, async () => void pauses++);
    expect(at_once).toEqual(lines);
  });

  it("refuses a misshapen answer found in a later part", async () => {
    const broken = spans.slice();
    broken[broken.length - 1] += 1;
    await expect(decode_highlight_spans_paced({ colours, spans: broken }, text, 0, async () => {})).rejects.toThrow(TypeError);
  });
});

describe("highlight_fea", () => {
  const answering = (answer: unknown) => {
    const calls: unknown[][] = [];
    const bound: BoundFunction = { receiver: null, fn: (...args) => (calls.push(args), Promise.resolve(answer)) };
    return { bound, calls };
  };

  it("asks for spans and cuts its own text by them", async () => {
    const { bound, calls } = answering({ colours, spans: [2, 1, 3, 0, 4] });
    expect(await highlight_fea(bound, "sub a;\n")).toEqual([[[keyword, "sub"], [plain, " a;\n"]]]);
    expect(calls).toEqual([["highlight_fea", { content: "sub a;\n" }, { answer: "spans" }]]);
  });

  it("understands a side that answers in pairs", async () => {
    const pairs = [[[keyword, "sub"], [plain, " a;\n"]]];
    expect(await highlight_fea(answering(pairs).bound, "sub a;\n")).toEqual(pairs);
  });

  it("rejects an answer that does not fit the text", async () => {
    await expect(highlight_fea(answering({ colours, spans: [1, 0, 3] }).bound, "sub a;\n")).rejects.toThrow(TypeError);
  });
});
