import { describe, expect, it } from "vitest";

import { decode_font_info } from "./font_info";

const lookup = { name: "kern1", statementcount: 2, isGhost: false };
const feature = { name: "liga", statementcount: 5, lookups: [] };

function payload(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    path: "/fonts/Sample.ufo",
    familyname: "Sample",
    stylename: "Regular",
    glyphcount: 2,
    glyphnames: ["a", "b"],
    languagesystems: [{ script: "DFLT", language: "dflt", features: [{ ...feature, lookups: [lookup] }] }],
    features: [feature],
    lookups: [lookup],
    feacontent: "feature liga { sub f i by f_i; } liga;",
    feaerror: null,
    load: 1,
    ...overrides,
  };
}

function without(key: string): Record<string, unknown> {
  const p = payload();
  delete p[key];
  return p;
}

describe("decode_font_info", () => {
  it("reads a complete payload with nested records", () => {
    const info = decode_font_info(payload());
    expect(info.familyname).toBe("Sample");
    expect(info.languagesystems[0].features[0].lookups[0]).toEqual(lookup);
    expect(info.feacontent).toContain("liga");
    expect(info.feaerror).toBeNull();
  });

  it.each([
    ["absent", without("feacontent")],
    ["undefined", payload({ feacontent: undefined })],
    ["null", payload({ feacontent: null })],
  ])("reads an optional text that is %s as none", (_, p) => {
    expect(decode_font_info(p).feacontent).toBeNull();
  });

  it.each([
    ["absent", without("load"), 0],
    ["null", payload({ load: null }), 0],
    ["a count", payload({ load: 7 }), 7],
    ["beyond 32 bits", payload({ load: 2 ** 40 }), 2 ** 40],
  ])("reads the load count when %s", (_, p, load) => {
    expect(decode_font_info(p).load).toBe(load);
  });

  it("ignores keys it does not know", () => {
    expect(decode_font_info(payload({ extra: { deep: [1] } })).path).toBe("/fonts/Sample.ufo");
  });

  it("takes any iterable object as a list", () => {
    expect(decode_font_info(payload({ glyphnames: new Set(["x", "y"]) })).glyphnames).toEqual(["x", "y"]);
  });

  it.each([
    ["a missing required key", without("glyphnames"), "missing field `glyphnames`"],
    ["a missing key in a nested record", payload({ lookups: [{ name: "x", statementcount: 1 }] }), "missing field `isGhost`"],
    ["a required key that is present but undefined", payload({ path: undefined }), "invalid type: undefined"],
    ["null instead of the record", null, "invalid type: null"],
    ["a list instead of the record", ["path"], "missing field `path`"],
    ["a number as text", payload({ familyname: 7 }), "expected a string"],
    ["a negative count", payload({ glyphcount: -1 }), "expected u32"],
    ["a fractional count", payload({ glyphcount: 1.5 }), "expected u32"],
    ["a count beyond 32 bits", payload({ glyphcount: 2 ** 32 }), "expected u32"],
    ["a count given as text", payload({ glyphcount: "2" }), "expected u32"],
    ["a text instead of a list", payload({ glyphnames: "ab" }), "expected a sequence"],
    ["a number as flag", payload({ lookups: [{ ...lookup, isGhost: 0 }] }), "expected a boolean"],
    ["a number as optional text", payload({ feaerror: 3 }), "expected a string"],
    ["a negative load", payload({ load: -1 }), "invalid value: integer `-1`, expected u64"],
    ["a load beyond what a number holds exactly", payload({ load: 2 ** 53 }), "expected u64"],
    ["a load given as text", payload({ load: "1" }), "invalid type: string \"1\", expected u64"],
  ])("rejects %s", (_, p, message) => {
    expect(() => decode_font_info(p)).toThrow(message);
  });
});
