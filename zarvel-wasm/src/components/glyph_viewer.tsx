// The grid of the compiled font's glyphs, under the feature tree.
import type { Accessor, JSX } from "solid-js";

export function CompiledGlyphViewer(_props: { compiled_font: Accessor<number[] | undefined> }): JSX.Element {
  return null;
}
