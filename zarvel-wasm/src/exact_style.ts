// A style attribute written exactly as given. Literal styles in the markup would be condensed
// by the compiler ("width:64px;..."), and the page's markup keeps its documented form.
export function exact_style(value: string): (element: Element) => void {
  return (element) => element.setAttribute("style", value);
}
