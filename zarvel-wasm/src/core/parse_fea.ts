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

export function set_core_module(module: CoreModule): void {
  core = module;
}

// Parses a whole feature file with the same parser as the native side.
export function parse_fea(text: string): ParseOutcome {
  if (!core) throw new Error("the core module is not instantiated yet");
  return core.parse_fea(text);
}
