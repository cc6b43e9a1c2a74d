import { describe, expect, it } from "vitest";

import { decode_feature_list, decode_font_bytes, on_compile_completed } from "./compile_payload";
import type { FeatureInfo } from "./feature_settings";

const liga = { tag: "liga", table: "GSUB", enabled: true };

describe("decoding", () => {
  it.each([
    ["a byte list", [0, 1, 255], [0, 1, 255]],
    ["an empty list", [], []],
    ["a value above 255", [0, 256], undefined],
    ["a negative value", [-1], undefined],
    ["a fraction", [1.5], undefined],
    ["a text element", ["1"], undefined],
    ["not a list", { 0: 1, length: 1 }, undefined],
    ["no value", undefined, undefined],
    ["a text", "abc", undefined],
    ["an iterable", new Set([7, 8]), [7, 8]],
  ])("font bytes: %s", (_name, value, bytes) => {
    const decoded = decode_font_bytes(value);
    expect(decoded && Array.from(decoded)).toEqual(bytes);
  });

  it.each([
    ["well-formed entries, extra members ignored", [{ ...liga, extra: 1 }], [liga]],
    ["an empty list", [], []],
    ["one element missing enabled rejects the list", [liga, { tag: "kern", table: "GPOS" }], undefined],
    ["one element with a number tag rejects the list", [liga, { tag: 1, table: "GPOS", enabled: true }], undefined],
    ["a null element rejects the list", [liga, null], undefined],
    ["not a list", "liga", undefined],
  ])("features: %s", (_name, value, features) => {
    expect(decode_feature_list(value)).toEqual(features);
  });
});

describe("on_compile_completed", () => {
  function record(event: unknown) {
    const seen: { font?: number[] | null; status?: string; features?: FeatureInfo[] } = {};
    on_compile_completed(
      {
        set_font: (bytes) => (seen.font = bytes ? Array.from(bytes) : null),
        set_status: (text) => (seen.status = text),
        set_features: (features) => (seen.features = features),
      },
      event,
    );
    return seen;
  }

  it.each([
    ["a compile result", { payload: { fontBytes: [1, 2], features: [liga] } }, { font: [1, 2], status: "✅ Font Bytes Loaded", features: [liga] }],
    ["fontBytes without features keeps the toggles", { payload: { fontBytes: [1] } }, { font: [1], status: "✅ Font Bytes Loaded" }],
    ["features without a byte list keep the font", { payload: { fontBytes: [300], features: [] } }, { features: [] }],
    ["a failure text drops the font only", { payload: "Compilation Error: \"No UFO\"" }, { status: "❌ Compilation Error: \"No UFO\"", font: null }],
    ["no payload", {}, {}],
    ["a payload of another shape", { payload: 42 }, {}],
    ["not an event object", null, {}],
  ])("%s", (_name, event, seen) => {
    expect(record(event)).toEqual(seen);
  });
});
