// The left pane's tree of the loaded font's language systems, features and lookups.
import type { Accessor, JSX } from "solid-js";

import type { FontInfo } from "../font_info";

export function FeatureTree(_props: { font_info: Accessor<FontInfo | undefined> }): JSX.Element {
  return null;
}
