// The page's side of the native events: the font summary coming in, compile requests
// turned into the compile command, and the compile outcome passed on to the preview.
import type { Accessor, Setter } from "solid-js";
import { untrack } from "solid-js";

import { bridgeGlobal, call, emitAndForget, pageWindow, resolveBridge, BRIDGE_GLOBAL } from "./bridge";
import { debugRender, debugRenderMessage } from "./debug_render";
import { FatalError } from "./fatal";
import { decodeByteList, decodeFontInfo, type FontInfo } from "./font_info";

export const FONT_LOADED = "font-loaded";
export const COMPILE_REQUESTED = "compile-preview-requested";
export const COMPILE_COMPLETED = "compile-preview-completed";
export const EMPTY_PAYLOAD_TEXT = "Received font-loaded event with empty payload";

export interface FontState {
  font_info: Accessor<FontInfo | undefined>;
  set_font_info: Setter<FontInfo | undefined>;
  set_error_message: Setter<string | undefined>;
}

export interface CompileState {
  font_info: Accessor<FontInfo | undefined>;
  set_compiled_font: Setter<number[] | undefined>;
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
    info = decodeFontInfo(payload);
  } catch (error) {
    const text = `Frontend Deserialization Error: ${
      error instanceof Error ? debugRenderMessage(error) : debugRender(error)
    }`;
    console.error(text);
    state.set_error_message(text);
    return;
  }
  if (info.feaerror !== null) {
    console.error(`FEA Error detected: ${info.feaerror}`);
    state.set_error_message(info.feaerror);
  } else {
    state.set_error_message(undefined);
  }
  state.set_font_info(info);
}

export async function listen_font_loaded(state: FontState): Promise<void> {
  const win = pageWindow();
  if (!win) return;
  if (bridgeGlobal(win) === undefined || bridgeGlobal(win) === null) {
    throw new FatalError(
      `the shell's global object window.${BRIDGE_GLOBAL} was not found: ` +
        "is the page running in a plain browser instead of the application?",
    );
  }
  const listen = resolveBridge(win, "event", "listen");
  const handler = (event: unknown) => on_font_loaded(state, event);
  try {
    call(listen, FONT_LOADED, handler);
  } catch (error) {
    state.set_error_message(`Failed to attach the font-loaded listener: ${debugRender(error)}`);
  }
}

export async function compile_and_preview(state: CompileState): Promise<void> {
  const win = pageWindow();
  if (!win) return;
  const invoke = resolveBridge(win, "core", "invoke");
  const emit = resolveBridge(win, "event", "emit");
  const info = untrack(state.font_info);
  const args = { featureTree: { features: info?.feacontent ?? "" } };

  let answer: unknown;
  try {
    answer = call(invoke, "compileandpreview", args);
  } catch (error) {
    const text = `Invoke Failed: ${debugRender(error)}`;
    console.error(text);
    emitAndForget(emit, COMPILE_COMPLETED, text);
    return;
  }
  if (!(answer instanceof Promise)) {
    throw new FatalError("compileandpreview did not answer a promise");
  }
  let result: unknown;
  try {
    result = await answer;
  } catch (error) {
    const text = `Compilation Error: ${debugRender(error)}`;
    console.error(text);
    emitAndForget(emit, COMPILE_COMPLETED, text);
    return;
  }
  console.log("COMPILE SUCCESS!");
  console.log(result);
  try {
    state.set_compiled_font(decodeByteList((result as Record<string, unknown>).fontBytes));
  } catch {
    // not a byte list: the last good font stays
  }
  emitAndForget(emit, COMPILE_COMPLETED, result);
}

export function on_compile_requested(state: CompileState, onFatal: (error: unknown) => void): void {
  console.log("COMPILE-PREVIEW REQUESTED!");
  compile_and_preview(state).catch(onFatal);
}

export async function listen_compile_requested(state: CompileState, onFatal: (error: unknown) => void): Promise<void> {
  const win = pageWindow();
  if (!win) return;
  resolveBridge(win, "core", "invoke");
  const handler = (_event: unknown) => on_compile_requested(state, onFatal);
  const listen = resolveBridge(win, "event", "listen");
  try {
    call(listen, COMPILE_REQUESTED, handler);
  } catch (error) {
    throw new FatalError(`attaching the ${COMPILE_REQUESTED} listener failed: ${debugRender(error)}`);
  }
}
