// The editor toolbar's icons and the theme button's sun and moon.
import { Show, type Accessor, type JSX } from "solid-js";

export const IconKind = {
  Undo: 0,
  Redo: 1,
  AddScript: 2,
  AddFeature: 3,
  AddLookup: 4,
  Validate: 5,
  RunParser: 6,
  Highlight: 7,
} as const;
export type IconKind = (typeof IconKind)[keyof typeof IconKind];

const SVG_NS = "http://www.w3.org/2000/svg";

type PathSpec = [d: string, extra?: [string, string][]];

const UNDO: PathSpec = ["M2 9.5L8 4v3.3C14.5 7 20 10 21.5 18c-2.6-3.6-6.6-5.3-13.5-5v2z"];
const REDO: PathSpec = ["M22 9.5L16 4v3.3C9.5 7 4 10 2.5 18c2.6-3.6 6.6-5.3 13.5-5v2z"];
// Outer shapes wind one way and their cut-outs the other, so the cut-outs stay empty.
const GLOBE: PathSpec = [
  "M12 2a10 10 0 0 1 0 20a10 10 0 0 1 0-20zM7 6L5 10l3 2 1 4 2-3-1-4 2-2zM14 12v4l2 2 3-4-1-3z",
];
const PLUS: PathSpec = ["M17 15h2v2h2v2h-2v2h-2v-2h-2v-2h2z"];
const PUZZLE: PathSpec = ["M3 7h5a2.5 2.5 0 0 1 5 0h4v2a2 2 0 0 1 0 4h-4v8H3z"];
const LIST_LINES: PathSpec = ["M3 5h18v2H3zM3 10h18v2H3zM3 15h9v2H3zM3 19h9v2H3z"];
const SHIELD_CHECK: PathSpec = [
  "M12 2L4 5v6c0 5 3.4 9.6 8 11 4.6-1.4 8-6 8-11V5zM10.5 15.5L7 12l1.4-1.4 2.1 2.1 5.1-5.1L17 9z",
];
const PLAY: PathSpec = ["M8 5v14l11-7z"];
const ARC: PathSpec = [
  "M12 3a9 9 0 1 0 9 9",
  [
    ["fill", "none"],
    ["stroke", "currentColor"],
    ["stroke-width", "2"],
    ["stroke-linecap", "round"],
  ],
];
const SPARK: PathSpec = ["M18 2.5l1 2.5 2.5 1-2.5 1-1 2.5-1-2.5-2.5-1 2.5-1z", [["fill", "currentColor"]]];

const PATHS: Record<IconKind, PathSpec[]> = {
  0: [UNDO],
  1: [REDO],
  2: [GLOBE, PLUS],
  3: [PUZZLE, PLUS],
  4: [PLUS, LIST_LINES],
  5: [SHIELD_CHECK],
  6: [PLAY],
  7: [ARC, SPARK],
};

// Built by hand so the attributes keep their order: class first, then the view box.
export function Icon(props: { kind: IconKind; class: string }): JSX.Element {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("class", props.class);
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("fill", "currentColor");
  svg.setAttribute("width", "24");
  svg.setAttribute("height", "24");
  for (const [d, extra] of PATHS[props.kind]) {
    const path = document.createElementNS(SVG_NS, "path");
    path.setAttribute("d", d);
    for (const [name, value] of extra ?? []) path.setAttribute(name, value);
    svg.appendChild(path);
  }
  return svg;
}

const SUN =
  "M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8zM12 2v2M12 20v2M4.93 4.93l1.41 1.41M17.66 17.66l1.41 1.41" +
  "M2 12h2M20 12h2M6.34 17.66l-1.41 1.41M19.07 4.93l-1.41 1.41";
const MOON = "M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z";

export function ThemeIcon(props: { is_dark: Accessor<boolean> }): JSX.Element {
  return (
    <Show
      when={props.is_dark()}
      fallback={
        <svg class="w-5 h-5" fill="none" stroke="currentColor" viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg">
          <path stroke-linecap="round" stroke-linejoin="round" stroke-width="2" d={MOON} />
        </svg>
      }
    >
      <svg class="w-5 h-5" fill="none" stroke="currentColor" viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg">
        <path stroke-linecap="round" stroke-linejoin="round" stroke-width="2" d={SUN} />
      </svg>
    </Show>
  );
}
