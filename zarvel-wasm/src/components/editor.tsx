// The centre pane's feature-file editor.
import type { Accessor, JSX } from "solid-js";

import type { FontInfo } from "../font_info";

export function Editor(_props: { font_info: Accessor<FontInfo | undefined> }): JSX.Element {
  return null;
}
