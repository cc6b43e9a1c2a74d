// The page's side of the native events: the font summary coming in, compile requests
// turned into the compile command, and the compile outcome passed on to the preview.
import type { Accessor, Setter } from "solid-js";
import { batch, untrack } from "solid-js";

import { bridge_global, call, emit_and_forget, page_window, resolve_bridge, BRIDGE_GLOBAL } from "./bridge";
import { compileandpreview } from "./commands";
import { compile_waiting, no_earlier_compile_waiting } from "./compile_ledger";
import { debug_render, debug_render_message } from "./debug_render";
import { FatalError } from "./fatal";
import { decode_font_info, type FontInfo } from "./font_info";
import { EVENTS } from "./protocol";
import { after_next_paint } from "./utils/after_paint";
import { decode_font_bytes } from "./utils/compile_payload";

export const EMPTY_PAYLOAD_TEXT = `Received ${EVENTS.font_loaded} event with empty payload`;

// What the preview and the glyph grid show, and the count of the times both were emptied.
export interface ShownFontState {
  set_compiled_font: Setter<Uint8Array | undefined>;
  font_epoch: Accessor<number>;
  set_font_epoch: Setter<number>;
}

export interface FontState extends ShownFontState {
  font_info: Accessor<FontInfo | undefined>;
  set_font_info: Setter<FontInfo | undefined>;
  set_error_message: Setter<string | undefined>;
}

export interface CompileState extends ShownFontState {
  font_info: Accessor<FontInfo | undefined>;
}

function forget_compiled_font(state: ShownFontState): void {
  batch(() => {
    state.set_compiled_font(undefined);
    state.set_font_epoch((epoch) => epoch + 1);
  });
}

export function on_font_loaded(state: FontState, event: unknown): void {
  console.log("FONT-LOADED EVENT RECEIVED!");
  let payload: unknown;
  try {
    payload = (event as Record<string, unknown>).payload;
  } catch {
    state.set_error_message(EMPTY_PAYLOAD_TEXT);
    return;
  }
  console.log(payload);
  let info: FontInfo;
  try {
    info = decode_font_info(payload);
  } catch (error) {
    const text = `Frontend Deserialization Error: ${
      error instanceof Error ? debug_render_message(error) : debug_render(error)
    }`;
    console.error(text);
    state.set_error_message(text);
    return;
  }
  // Each load sends its summary as it ends, so two at once may arrive the other way round; the
  // native side keeps the later, and so does the page.
  const shown = untrack(state.font_info);
  if (shown !== undefined && info.load < shown.load) {
    console.log("A summary of an earlier load arrived after a later one; it is not shown.");
    return;
  }
  if (info.feaerror !== null) {
    console.error(`FEA Error detected: ${info.feaerror}`);
    state.set_error_message(info.feaerror);
  } else {
    state.set_error_message(undefined);
  }
  // Another folder is another font: what was compiled from the last one goes. Reloading the
  // same folder (Save and Reload, or opening it again) keeps it.
  if (untrack(state.font_info)?.path !== info.path) forget_compiled_font(state);
  state.set_font_info(info);
}

export async function listen_font_loaded(state: FontState): Promise<void> {
  const win = page_window();
  if (!win) return;
  if (bridge_global(win) === undefined || bridge_global(win) === null) {
    throw new FatalError(
      `the shell's global object window.${BRIDGE_GLOBAL} was not found: ` +
        "is the page running in a plain browser instead of the application?",
    );
  }
  const listen = resolve_bridge(win, "event", "listen");
  const handler = (event: unknown) => on_font_loaded(state, event);
  try {
    call(listen, EVENTS.font_loaded, handler);
  } catch (error) {
    state.set_error_message(`Failed to attach the ${EVENTS.font_loaded} listener: ${debug_render(error)}`);
  }
}

export async function compile_and_preview(state: CompileState): Promise<void> {
  const win = page_window();
  if (!win) return;
  const invoke = resolve_bridge(win, "core", "invoke");
  const emit = resolve_bridge(win, "event", "emit");
  const info = untrack(state.font_info);
  const epoch = untrack(state.font_epoch);
  // An answer that comes after another font was opened is of the font no longer shown: it is
  // dropped. The preview has not shown the native side's completion event of this compile
  // either: it came while this compile waited (compile_ledger.ts).
  const drop_if_stale = () => {
    if (untrack(state.font_epoch) === epoch) return false;
    console.log("A compile of the previously opened font ended; its result is not shown.");
    return true;
  };
  // The preview takes what this task sends only once no compile of an earlier font waits.
  const send = async (payload: unknown) => {
    await no_earlier_compile_waiting(state, epoch);
    if (!drop_if_stale()) emit_and_forget(emit, EVENTS.compile_preview_completed, payload);
  };
  const args = { featureTree: { features: info?.feacontent ?? "" } };

  const answered = compile_waiting(state, epoch);
  let answer: unknown;
  try {
    answer = compileandpreview(invoke, args);
  } catch (error) {
    answered();
    const text = `Invoke Failed: ${debug_render(error)}`;
    console.error(text);
    await send(text);
    return;
  }
  if (!(answer instanceof Promise)) {
    answered();
    throw new FatalError("compileandpreview did not answer a promise");
  }
  let result: unknown;
  try {
    result = await answer;
    // Timing mark for the benchmark (bench/preview) and the browser's performance tools.
    performance.mark("compile-answer-received");
  } catch (error) {
    answered();
    const text = `Compilation Error: ${debug_render(error)}`;
    console.error(text);
    await send(text);
    return;
  }
  answered();
  if (drop_if_stale()) return;
  console.log("COMPILE SUCCESS!");
  console.log(result);
  // The native event ahead of this answer has had the preview drawn with the new font (unless a
  // compile of an earlier font was waiting then); the grid that the font starts here takes far
  // longer, so that drawing is shown first.
  await after_next_paint(win);
  await no_earlier_compile_waiting(state, epoch);
  if (drop_if_stale()) return;
  // Read once into bytes: a large font is a million list elements. Not a byte list: the
  // last good font stays.
  const bytes = decode_font_bytes((result as Record<string, unknown> | null)?.fontBytes);
  if (bytes) state.set_compiled_font(bytes);
  emit_and_forget(emit, EVENTS.compile_preview_completed, result);
}

export function on_compile_requested(state: CompileState, on_fatal: (error: unknown) => void): void {
  console.log("COMPILE-PREVIEW REQUESTED!");
  compile_and_preview(state).catch(on_fatal);
}

export async function listen_compile_requested(state: CompileState, on_fatal: (error: unknown) => void): Promise<void> {
  const win = page_window();
  if (!win) return;
  resolve_bridge(win, "core", "invoke");
  const handler = (_event: unknown) => on_compile_requested(state, on_fatal);
  const listen = resolve_bridge(win, "event", "listen");
  try {
    call(listen, EVENTS.compile_preview_requested, handler);
  } catch (error) {
    throw new FatalError(`attaching the ${EVENTS.compile_preview_requested} listener failed: ${debug_render(error)}`);
  }
}
