// The page's top bar: brand, the loaded font's names, About and the theme switch.
import { Show, type JSX } from "solid-js";

import { PRODUCT_LONG_NAME } from "../product";
import type { PageStore } from "../store";
import { ThemeIcon } from "./icons";

export function Toolbar(props: { store: PageStore }): JSX.Element {
  const store = props.store;
  const has_font_info = () => store.font_info() !== undefined;
  const font_info_text = () => {
    const info = store.font_info();
    return info ? `${info.familyname} - ${info.stylename}` : "";
  };
  return (
    <div class="toolbar">
      <div class="brand">{`ZARVEL - ${PRODUCT_LONG_NAME}`}</div>
      <Show when={has_font_info()}>
        <div class="font-info-display">
          <span class="font-info-text">{font_info_text()}</span>
        </div>
      </Show>
      <button class="btn-secondary" onClick={() => store.set_show_about(true)}>
        About ZARVEL
      </button>
      <button class="btn-secondary" title="Toggle Dark Mode" onClick={() => store.set_is_dark(!store.is_dark())}>
        <ThemeIcon is_dark={store.is_dark} />
      </button>
    </div>
  );
}
