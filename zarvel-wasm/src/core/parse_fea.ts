// Typed access to the language core running in the page.

export interface LanguageSystemSummary {
  script: string;
  language: string;
}

export type ParseOutcome =
  | {
      ok: true;
      language_systems: LanguageSystemSummary[];
      features: string[]; // feature block tags, in file order
      lookups: string[]; // lookup block names, in file order
      glyph_classes: number;
      mark_classes: number;
    }
  | { ok: false; error: string }; // the core error's display text, e.g. "Parse error: ..."

export interface CoreModule {
  parse_fea(text: string): ParseOutcome;
}

export interface CoreModuleOptions {
  instantiateWasm(
    imports: WebAssembly.Imports,
    receive: (instance: WebAssembly.Instance, module?: WebAssembly.Module) => void,
  ): object;
  print?(text: string): void;
  printErr?(text: string): void;
}

let core: CoreModule | undefined;
let start_fresh: (() => Promise<CoreModule>) | undefined;
let starting: Promise<CoreModule> | undefined;

// `running`: the instance the page started with; `start`: makes a fresh one.
export function set_core_module(running: CoreModule, start: () => Promise<CoreModule>): void {
  core = running;
  start_fresh = start;
  starting = undefined;
}

// Parses a whole feature file with the same parser as the native side. A call that throws (a
// trap, an abort) can leave the instance broken for good, every later call failing too, so the
// instance is dropped and a fresh one started for the next call.
export function parse_fea(text: string): ParseOutcome {
  const running = core;
  if (!running) {
    throw new Error(start_fresh ? "the core module is restarting" : "the core module is not instantiated yet");
  }
  try {
    return running.parse_fea(text);
  } catch (error) {
    if (core === running) {
      core = undefined;
      core_ready().catch(() => {});  // reported by the next call that waits for it
    }
    throw error;
  }
}

// The running instance, or the fresh one that replaces a broken one.
export function core_ready(): Promise<CoreModule> {
  if (core) return Promise.resolve(core);
  const start = start_fresh;
  if (!start) return Promise.reject(new Error("the core module is not instantiated yet"));
  starting ??= start().then(
    (fresh) => {
      core = fresh;
      starting = undefined;
      return fresh;
    },
    (error: unknown) => {
      starting = undefined;
      throw error;
    },
  );
  return starting;
}

// parse_fea once an instance is there: after a failed call, on the fresh one.
export async function parse_fea_when_ready(text: string): Promise<ParseOutcome> {
  await core_ready();
  return parse_fea(text);
}
