// What the page and the native side say to each other: the commands the page may invoke, with
// their arguments and answers, and the events. The native table (zarvel/commands/protocol.hpp)
// declares the same names; a native test reads this file and fails when the two differ, so
// keep both tables below in their plain one-entry-per-line form.
import type { FontInfo } from "./font_info";

// A command's argument record and what its promise answers (before the page checks it).
interface Command<Args, Answer> {
  args: Args;
  answer: Answer;
}

// Types only: the values are never read.
function command<Args extends object, Answer>(): Command<Args, Answer> {
  return undefined as unknown as Command<Args, Answer>;
}

type NoArgs = Record<string, never>;
// The feature tree the compile commands take; the native side reads only that it is there.
export interface FeatureTree {
  features: string;
}

// Every command the page may invoke. The native side also answers save_and_reload and exit_app,
// which only its menus use; the page is refused them.
export const PAGE_COMMANDS = {
  open_ufo_folder: command<NoArgs, FontInfo>(),
  save_ufo: command<NoArgs, string>(),
  save_ufo_as: command<{ familyname?: string | null; stylename?: string | null }, string>(),
  compileandpreview: command<{ featureTree: FeatureTree }, unknown>(),
  export_ttf: command<NoArgs, string>(),
  export_otf: command<{ outputPath: string; featureTree: FeatureTree }, never>(),
  set_fea_modified: command<{ modified: boolean }, null>(),
  check_unsaved_changes: command<NoArgs, boolean>(),
  update_fea_content: command<{ content: string; load: number }, null>(),
  highlight_fea: command<{ content: string }, unknown>(),
} as const;

export type CommandName = keyof typeof PAGE_COMMANDS;
export type CommandArgs<C extends CommandName> = (typeof PAGE_COMMANDS)[C]["args"];
export type CommandAnswer<C extends CommandName> = (typeof PAGE_COMMANDS)[C]["answer"];

// Every event either side sends. The page may listen to exactly these.
export const EVENTS = {
  font_loaded: "font-loaded",
  compile_preview_completed: "compile-preview-completed",
  compile_preview_requested: "compile-preview-requested",
} as const;

export type EventName = (typeof EVENTS)[keyof typeof EVENTS];

// Every request the native side asks the page, answered through the bridge's core.answer. The
// editor answers "editor-text" with { content, load }: its text and the load it belongs to.
export const PAGE_REQUESTS = {
  editor_text: "editor-text",
} as const;
