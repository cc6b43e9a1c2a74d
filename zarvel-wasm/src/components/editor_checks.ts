// The editor's Run Parser and Validate buttons: the page's own parser over the current text,
// and the registered-tag rules for language systems and feature blocks.
import { parse_fea_when_ready, type ParseOutcome } from "../core/parse_fea";
import { feature_tags, language_tags, script_tags, type TagEntry } from "../data/tag_registries";

type Parse = (text: string) => ParseOutcome | Promise<ParseOutcome>;

interface TagSets {
  feature: Set<string>;
  script: Set<string>;
  language: Set<string>;
}

let tag_sets: TagSets | undefined;

function registered_sets(): TagSets {
  const set_of = (table: readonly TagEntry[]) => new Set(table.map((entry) => entry.tag));
  tag_sets ??= { feature: set_of(feature_tags), script: set_of(script_tags), language: set_of(language_tags) };
  return tag_sets;
}

// Tags are compared padded to four with spaces; letter case counts.
function is_registered(tag: string, table: Set<string>): boolean {
  return table.has(tag.padEnd(4, " "));
}

// The registry holds one row for each numbered range: cv01-cv99 and ss01-ss20.
function is_numbered_feature(tag: string): boolean {
  const match = /^(cv|ss)([0-9]{2})$/.exec(tag);
  if (!match) return false;
  const number = Number(match[2]);
  return number >= 1 && number <= (match[1] === "cv" ? 99 : 20);
}

export function tag_problems(outcome: Extract<ParseOutcome, { ok: true }>): string[] {
  const sets = registered_sets();
  const problems: string[] = [];
  for (const system of outcome.language_systems) {
    if (!is_registered(system.script, sets.script)) problems.push(`Invalid script tag: '${system.script}'`);
    if (!is_registered(system.language, sets.language)) problems.push(`Invalid language tag: '${system.language}'`);
  }
  for (const tag of outcome.features) {
    if (!is_registered(tag, sets.feature) && !is_numbered_feature(tag)) problems.push(`Invalid feature tag: '${tag}'`);
  }
  return problems;
}

// A call into the page's core that throws (a trap, an abort) is reported as a failed parse, so
// the status line always answers; the next call runs on a fresh core (core/parse_fea.ts).
async function outcome_of(parse: Parse, content: string): Promise<ParseOutcome> {
  try {
    return await parse(content);
  } catch (error) {
    return { ok: false, error: `Internal error: the page's parser stopped (${String(error)})` };
  }
}

export async function run_parser(
  content: string,
  set_status_text: (text: string) => void,
  parse: Parse = parse_fea_when_ready,
): Promise<void> {
  console.log("Parse button clicked!");
  const outcome = await outcome_of(parse, content);
  if (!outcome.ok) {
    console.error(`Parse error: ${outcome.error}`);
    set_status_text(`Parse Error: ${outcome.error}`);
    return;
  }
  set_status_text(`Success! Parsed ${outcome.features.length} features, ${outcome.lookups.length} lookups.`);
}

export async function validate_fea(
  content: string,
  set_status_text: (text: string) => void,
  parse: Parse = parse_fea_when_ready,
): Promise<void> {
  console.log("Validate button clicked!");
  const outcome = await outcome_of(parse, content);
  if (!outcome.ok) {
    set_status_text(`Parse Error (Validation skipped): ${outcome.error}`);
    return;
  }
  const problems = tag_problems(outcome);
  set_status_text(
    problems.length === 0 ? "Validation Successful: No errors found." : `Validation Failed: ${problems.join("; ")}`,
  );
}
