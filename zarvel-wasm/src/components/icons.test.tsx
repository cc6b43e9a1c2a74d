import { describe, expect, it } from "vitest";

import { Icon, IconKind } from "./icons";

const paths = (kind: IconKind) => Array.from((Icon({ kind, class: "" }) as SVGElement).querySelectorAll("path"));

describe("Icon", () => {
  it("writes its attributes in order", () => {
    const svg = Icon({ kind: IconKind.Undo, class: "c" }) as SVGElement;
    expect(svg.getAttributeNames()).toEqual(["class", "viewBox", "fill", "width", "height"]);
    expect(svg.getAttribute("class")).toBe("c");
  });

  it("draws the plus first for Add Lookup and last for Add Script and Add Feature", () => {
    const plus = paths(IconKind.AddLookup)[0].getAttribute("d");
    expect(paths(IconKind.AddScript)[1].getAttribute("d")).toBe(plus);
    expect(paths(IconKind.AddFeature)[1].getAttribute("d")).toBe(plus);
    expect(paths(IconKind.AddLookup)).toHaveLength(2);
  });

  it("strokes the highlight arc without fill and fills its spark", () => {
    const [arc, spark] = paths(IconKind.Highlight);
    expect(arc.getAttributeNames()).toEqual(["d", "fill", "stroke", "stroke-width", "stroke-linecap"]);
    expect(arc.getAttribute("fill")).toBe("none");
    expect(spark.getAttribute("fill")).toBe("currentColor");
  });
});
