// Typed calls of the native commands the page uses. Each answers what the bridge answers:
// a promise of the command's result, or a synchronous throw when the bridge itself fails.
import { call, type BoundFunction } from "./bridge";
import { decode_highlight_spans_paced } from "./highlight_spans";
import type { CommandArgs, CommandName, FeatureTree } from "./protocol";

// A colour text such as "rgb(192, 197, 206)", then the token's characters.
export type HighlightToken = [colour: string, text: string];
// One line's tokens; joined they give back the line with its line feed.
export type HighlightedLine = HighlightToken[];

export interface CompileRequest {
  featureTree: FeatureTree;
}

// How the answer should travel: `answer` names a more compact form a command may answer in.
export interface InvokeOptions {
  answer?: string;
}

// Invokes a command by its declared name with its declared arguments.
export function invoke_command<C extends CommandName>(
  invoke: BoundFunction,
  name: C,
  args: CommandArgs<C>,
  options?: InvokeOptions,
): unknown {
  return options === undefined ? call(invoke, name, args) : call(invoke, name, args, options);
}

// Stores the editor's text in the native project state, which counts as modified while that
// text differs from the one last loaded or saved. `load` names the font's load the text was typed
// into (FontInfo.load): a text typed into the font before is not taken for the one opened since.
export function update_fea_content(invoke: BoundFunction, content: string, load: number): unknown {
  return invoke_command(invoke, "update_fea_content", { content, load });
}

// Colours the whole text, line by line. The answer is asked for in spans (a sixth of the bytes
// of the pairs, and no strings to parse); a side that answers in pairs is understood as well.
export async function highlight_fea(invoke: BoundFunction, content: string): Promise<HighlightedLine[]> {
  const answer = await invoke_command(invoke, "highlight_fea", { content }, { answer: "spans" });
  return Array.isArray(answer) ? decode_highlighted_lines(answer) : decode_highlight_spans_paced(answer, content);
}

// Compiles the project's feature text; the promise answers the compile result as received.
export function compileandpreview(invoke: BoundFunction, request: CompileRequest): unknown {
  return invoke_command(invoke, "compileandpreview", request);
}

function is_token(value: unknown): value is HighlightToken {
  return Array.isArray(value) && value.length === 2 && typeof value[0] === "string" && typeof value[1] === "string";
}

// Throws when the answer is not a list of lines of [colour, text] pairs.
export function decode_highlighted_lines(answer: unknown): HighlightedLine[] {
  if (!Array.isArray(answer)) throw new TypeError("highlight answer is not a list");
  for (const line of answer) {
    if (!Array.isArray(line) || !line.every(is_token)) throw new TypeError("highlight line is not a token list");
  }
  return answer as HighlightedLine[];
}
