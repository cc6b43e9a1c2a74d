// A drag handle between two panes. While its drag lasts, every mouse move over the window
// sets the pane's width; the window listeners go when the handle goes.
import { onCleanup, onMount, type Accessor, type JSX } from "solid-js";

import { page_window } from "../bridge";

export interface ResizerProps {
  display: Accessor<string>;
  set_dragging: (dragging: boolean) => void;
  // Called on each mouse move over the window; decides itself whether a drag is under way.
  on_window_mousemove: (event: MouseEvent, win: Window) => void;
  on_window_mouseup: () => void;
}

export function Resizer(props: ResizerProps): JSX.Element {
  onMount(() => {
    const win = page_window();
    if (!win) return;
    const on_move = (event: MouseEvent) => props.on_window_mousemove(event, win);
    const on_up = () => props.on_window_mouseup();
    win.addEventListener("mousemove", on_move);
    win.addEventListener("mouseup", on_up);
    onCleanup(() => {
      win.removeEventListener("mousemove", on_move);
      win.removeEventListener("mouseup", on_up);
    });
  });
  const on_mousedown = (event: MouseEvent) => {
    event.preventDefault();
    props.set_dragging(true);
  };
  return <div class="drag-handle" style={{ display: props.display() }} onMouseDown={on_mousedown} />;
}
