import { describe, expect, it } from "vitest";

import type { BoundFunction } from "../bridge";
import { answer_editor_text } from "./editor_text_answer";

function bridge_answer(register: (name: string, handler: () => unknown) => unknown): BoundFunction {
  return { receiver: null, fn: (name, handler) => register(name as string, handler as () => unknown) };
}

describe("answering the native side's request for the editor's text", () => {
  it("registers under the protocol's name and stops when asked", () => {
    let handler: (() => unknown) | undefined;
    let stopped = false;
    const answer = answer_editor_text(
      () => "text",
      () => 3,
      bridge_answer((name, h) => {
        expect(name).toBe("editor-text");
        handler = h;
        return () => (stopped = true);
      }),
    );
    expect(handler?.()).toEqual({ content: "text", load: 3 });
    answer.stop();
    expect(stopped).toBe(true);
  });

  it.each([
    ["no bridge", undefined],
    ["a bridge that throws", bridge_answer(() => { throw new Error("refused"); })],
    ["a bridge that answers no stop function", bridge_answer(() => undefined)],
  ])("with %s the editor still works and a reload replaces its text", (_name, bound) => {
    const answer = answer_editor_text(() => "text", () => 3, bound);
    expect(answer.reload_may_replace("anything")).toBe(true);
    expect(() => answer.stop()).not.toThrow();
  });
});
