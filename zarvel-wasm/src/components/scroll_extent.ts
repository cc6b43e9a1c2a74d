// The text box scrolls over its padding, its lines and, after a final line feed, one more empty
// line, and its horizontal scroll bar takes height from its view; the gutter holds one number per
// line and the colour layer one row per coloured line, which may trail the text. Each copy gets a
// tail below its content (a ::after block of the height needed) so that it can scroll exactly as
// far as the text box: its scroll offset is copied from the box and must never be cut short.
import { LAYER_SELECTOR } from "./colour_row_patch";
import { create_owned_stylesheet } from "./owned_stylesheet";

const GUTTER = ".editor-container .w-12";

interface Extent {
  scrollHeight: number;
  clientHeight: number;
}

// The tail that lets a copy of `client_height`, whose content (padding included) is
// `content_height` high, scroll as far as `box`.
export function tail_height(box: Extent, client_height: number, content_height: number): number {
  return Math.max(0, Math.ceil(box.scrollHeight - box.clientHeight + client_height - content_height));
}

// The height of `element`'s content without a tail: down to its last child, then its bottom padding.
function content_height(element: HTMLElement, last: Element | null): number {
  const style = getComputedStyle(element);
  const bottom_padding = parseFloat(style.paddingBottom) || 0;
  if (!last) return (parseFloat(style.paddingTop) || 0) + bottom_padding;
  return last.getBoundingClientRect().bottom - element.getBoundingClientRect().top + element.scrollTop + bottom_padding;
}

function tail_rule(selector: string, height: number): string {
  return `${selector}::after { content: ""; display: block; height: ${height}px; }`;
}

// Answers the function that sizes both tails from the elements as they are laid out now. The
// layer's content ends below `last_row`: rows after it are not laid out (row_window.ts).
export function create_scroll_extent(
  last_row: (layer: HTMLElement) => Element | null = (layer) => layer.lastElementChild,
): (box: HTMLElement, gutter: HTMLElement, layer: HTMLElement | undefined) => void {
  if (typeof document === "undefined") return () => {};
  const set_rules = create_owned_stylesheet();
  return (box, gutter, layer) => {
    // The tails come after the last child, so measuring down to it leaves them out.
    const gutter_tail = tail_height(box, gutter.clientHeight, content_height(gutter, gutter.lastElementChild));
    const layer_tail = layer ? tail_height(box, layer.clientHeight, content_height(layer, last_row(layer))) : 0;
    set_rules(tail_rule(GUTTER, gutter_tail) + "\n" + tail_rule(LAYER_SELECTOR, layer_tail));
  };
}
