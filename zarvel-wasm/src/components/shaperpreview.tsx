// The right pane's shaping preview of the compiled font.
import type { JSX } from "solid-js";

export function ShaperPreview(): JSX.Element {
  return null;
}
