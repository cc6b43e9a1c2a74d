// A stylesheet of the page that lives as long as the component that made it. Writing the text it
// already holds is skipped: every rewrite makes the engine restyle the page.
import { onCleanup } from "solid-js";

export function create_owned_stylesheet(initial = ""): (rules: string) => void {
  if (typeof document === "undefined") return () => {};
  const sheet = document.createElement("style");
  sheet.textContent = initial;
  document.head.appendChild(sheet);
  onCleanup(() => sheet.remove());
  let applied = initial;
  return (rules) => {
    if (rules === applied) return;
    applied = rules;
    sheet.textContent = rules;
  };
}
