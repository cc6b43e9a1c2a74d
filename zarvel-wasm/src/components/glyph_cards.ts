// The glyph grid's cards, cloned from one prepared card. A large font has thousands of glyphs:
// one clone and four plain writes per card cost far less than a reactive view for each.
import type { GlyphEntry } from "../utils/glyph_entries";

// The font's y grows upwards, the screen's downwards.
const CARD_MARKUP =
  '<div class="glyph-card border rounded p-2 hover:bg-gray-100 flex flex-col items-center">' +
  '<svg viewBox="" class="w-16 h-16" style="transform: scale(1, -1);"><path d="" fill="currentColor"></path></svg>' +
  '<span class="text-xs text-gray-500 mt-2"></span><span class="text-[10px] text-gray-400"></span></div>';

let prepared: HTMLTemplateElement | undefined;

function card_template(): Element {
  if (!prepared) {
    prepared = document.createElement("template");
    prepared.innerHTML = CARD_MARKUP;
  }
  return prepared.content.firstElementChild!;
}

// One card per entry, in the entries' order, every svg with the shared view box.
export function glyph_cards(entries: GlyphEntry[], view_box: string): Element[] {
  const card = card_template();
  card.firstElementChild!.setAttribute("viewBox", view_box);
  return entries.map((entry) => {
    const copy = card.cloneNode(true) as Element;
    const svg = copy.firstChild!;
    (svg.firstChild as Element).setAttribute("d", entry.path);
    const name = svg.nextSibling!;
    name.textContent = entry.name;
    name.nextSibling!.textContent = `#${entry.glyph_id}`;
    return copy;
  });
}
