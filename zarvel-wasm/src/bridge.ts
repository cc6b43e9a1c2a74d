// The shell bridge: the one global object through which the page reaches the native side.
// Members are read afresh on every use; nothing is cached.
import { FatalError } from "./fatal";

export const BRIDGE_GLOBAL = "__ZARVEL__";

export interface BoundFunction {
  receiver: unknown;
  fn: (...args: unknown[]) => unknown;
}

export function page_window(): Window | undefined {
  return typeof window === "undefined" ? undefined : window;
}

function member(owner: unknown, key: string, where: string): unknown {
  if (owner === null || owner === undefined) {
    throw new FatalError(`cannot read "${key}" of ${where}: it is ${String(owner)}`);
  }
  return (owner as Record<string, unknown>)[key];
}

export function bridge_global(win: Window): unknown {
  return (win as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
}

// Reads bridge.<group>.<name> and checks it is a function; any failure is fatal.
export function resolve_bridge(win: Window, group: "core" | "event", name: string): BoundFunction {
  const receiver = member(bridge_global(win), group, `window.${BRIDGE_GLOBAL}`);
  const fn = member(receiver, name, `window.${BRIDGE_GLOBAL}.${group}`);
  if (typeof fn !== "function") {
    throw new FatalError(`window.${BRIDGE_GLOBAL}.${group}.${name} is not a function`);
  }
  return { receiver, fn: fn as BoundFunction["fn"] };
}

export function call(bound: BoundFunction, ...args: unknown[]): unknown {
  return bound.fn.apply(bound.receiver, args);
}

// Sends an event and forgets it: neither a throw nor a rejection concerns the sender.
export function emit_and_forget(emit: BoundFunction, name: string, payload: unknown): void {
  try {
    const answer = call(emit, name, payload);
    if (answer instanceof Promise) answer.catch(() => {});
  } catch {
    // ignored on purpose
  }
}

// Reads bridge.core.<name> without failing: undefined when any member is missing.
function find_core(win: Window, name: "invoke" | "answer"): BoundFunction | undefined {
  try {
    const receiver = (bridge_global(win) as Record<string, unknown> | null | undefined)?.core;
    const fn = (receiver as Record<string, unknown> | null | undefined)?.[name];
    return typeof fn === "function" ? { receiver, fn: fn as BoundFunction["fn"] } : undefined;
  } catch {
    return undefined;
  }
}

export function find_invoke(win: Window): BoundFunction | undefined {
  return find_core(win, "invoke");
}

// bridge.core.answer(name, handler): makes `handler` answer the native side's requests of that
// name; it answers a function that stops it.
export function find_answer(win: Window): BoundFunction | undefined {
  return find_core(win, "answer");
}
