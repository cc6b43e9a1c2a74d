// A stand-in for the shell bridge in unit tests: records calls and delivers events by hand.
import { BRIDGE_GLOBAL } from "./bridge";

export interface FakeBridge {
  invoke: (cmd: string, args: unknown) => unknown;
  listen: (event: string, handler: (e: unknown) => void) => unknown;
  emitted: [string, unknown][];
  invoked: [string, unknown][];
  // The page's answerers by request name, as core.answer registered them.
  answerers: Map<string, () => unknown>;
  deliver(event: string, event_object: unknown): void;
  on_emit?: (event: string, payload: unknown) => void;
}

export function install_fake_bridge(answer: (cmd: string, args: unknown) => unknown = () => Promise.resolve(null)) {
  const handlers = new Map<string, ((e: unknown) => void)[]>();
  const fake: FakeBridge = {
    emitted: [],
    invoked: [],
    answerers: new Map(),
    invoke: (cmd, args) => {
      fake.invoked.push([cmd, args]);
      return answer(cmd, args);
    },
    listen: (event, handler) => {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return Promise.resolve(() => {});
    },
    deliver: (event, event_object) => {
      for (const h of handlers.get(event) ?? []) h(event_object);
    },
  };
  const bridge = {
    core: {
      invoke: (cmd: string, args: unknown) => fake.invoke(cmd, args),
      answer: (name: string, handler: () => unknown) => {
        fake.answerers.set(name, handler);
        return () => fake.answerers.delete(name);
      },
    },
    event: {
      listen: (event: string, handler: (e: unknown) => void) => fake.listen(event, handler),
      emit: (event: string, payload: unknown) => {
        fake.on_emit?.(event, payload);
        fake.emitted.push([event, payload]);
        return Promise.resolve();
      },
    },
  };
  (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = bridge;
  return fake;
}

export function remove_bridge(): void {
  delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
}
