// Page-wide state: one reactive value each, created once per mounted page.
import { createSignal, type Accessor, type Setter } from "solid-js";

import { page_window } from "./bridge";
import type { FontInfo } from "./font_info";
import { INITIAL_LEFT_WIDTH, INITIAL_RIGHT_WIDTH } from "./layout";
import { initial_is_dark } from "./theme";

export interface PageStore {
  font_info: Accessor<FontInfo | undefined>;
  set_font_info: Setter<FontInfo | undefined>;
  error_message: Accessor<string | undefined>;
  set_error_message: Setter<string | undefined>;
  show_about: Accessor<boolean>;
  set_show_about: Setter<boolean>;
  compiled_font: Accessor<Uint8Array | undefined>;
  set_compiled_font: Setter<Uint8Array | undefined>;
  // Counts the times the preview and the glyph grid were emptied (another font opened): they
  // show nothing of a font not open.
  font_epoch: Accessor<number>;
  set_font_epoch: Setter<number>;
  left_width: Accessor<number>;
  set_left_width: Setter<number>;
  right_width: Accessor<number>;
  set_right_width: Setter<number>;
  left_collapsed: Accessor<boolean>;
  set_left_collapsed: Setter<boolean>;
  right_collapsed: Accessor<boolean>;
  set_right_collapsed: Setter<boolean>;
  dragging_left: Accessor<boolean>;
  set_dragging_left: Setter<boolean>;
  dragging_right: Accessor<boolean>;
  set_dragging_right: Setter<boolean>;
  is_dark: Accessor<boolean>;
  set_is_dark: Setter<boolean>;
}

// Must run inside a reactive owner (the App component).
export function create_page_store(): PageStore {
  const [font_info, set_font_info] = createSignal<FontInfo | undefined>(undefined);
  const [error_message, set_error_message] = createSignal<string | undefined>(undefined);
  const [show_about, set_show_about] = createSignal(false);
  const [compiled_font, set_compiled_font] = createSignal<Uint8Array | undefined>(undefined);
  const [font_epoch, set_font_epoch] = createSignal(0);
  const [left_width, set_left_width] = createSignal(INITIAL_LEFT_WIDTH);
  const [right_width, set_right_width] = createSignal(INITIAL_RIGHT_WIDTH);
  const [left_collapsed, set_left_collapsed] = createSignal(false);
  const [right_collapsed, set_right_collapsed] = createSignal(false);
  const [dragging_left, set_dragging_left] = createSignal(false);
  const [dragging_right, set_dragging_right] = createSignal(false);
  const [is_dark, set_is_dark] = createSignal(initial_is_dark(page_window()));
  return {
    font_info, set_font_info,
    error_message, set_error_message,
    show_about, set_show_about,
    compiled_font, set_compiled_font,
    font_epoch, set_font_epoch,
    left_width, set_left_width,
    right_width, set_right_width,
    left_collapsed, set_left_collapsed,
    right_collapsed, set_right_collapsed,
    dragging_left, set_dragging_left,
    dragging_right, set_dragging_right,
    is_dark, set_is_dark,
  };
}
