// Reading the payload of "compile-preview-completed": the compiled font and its features,
// or the failure text the page sends instead.
import type { FeatureInfo } from "./feature_settings";

export const FONT_LOADED_STATUS = "✅ Font Bytes Loaded";
export const FAILURE_PREFIX = "❌ ";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null;

function as_list(value: unknown): unknown[] | undefined {
  if (Array.isArray(value)) return value;
  if (isObject(value) && typeof (value as unknown as Partial<Iterable<unknown>>)[Symbol.iterator] === "function") {
    return Array.from(value as unknown as Iterable<unknown>);
  }
  return undefined;
}

// The font as bytes, read once into a typed array; none unless every element is 0 to 255.
export function decode_font_bytes(value: unknown): Uint8Array | undefined {
  if (value instanceof Uint8Array) return value;
  const list = as_list(value);
  if (!list) return undefined;
  const bytes = new Uint8Array(list.length);
  for (let i = 0; i < list.length; i++) {
    const item = list[i];
    if (typeof item !== "number" || !Number.isInteger(item) || item < 0 || item > 255) return undefined;
    bytes[i] = item;
  }
  return bytes;
}

// Every element must carry a text tag, a text table and a boolean enabled; one bad element
// rejects the list. Other members are ignored.
export function decode_feature_list(value: unknown): FeatureInfo[] | undefined {
  const list = as_list(value);
  if (!list) return undefined;
  const features: FeatureInfo[] = [];
  for (const item of list) {
    if (!isObject(item)) return undefined;
    const { tag, table, enabled } = item;
    if (typeof tag !== "string" || typeof table !== "string" || typeof enabled !== "boolean") return undefined;
    features.push({ tag, table, enabled });
  }
  return features;
}

export interface PreviewInputs {
  set_font(bytes: Uint8Array | undefined): void;
  set_status(text: string): void;
  set_features(features: FeatureInfo[]): void;
}

function read_member(owner: unknown, key: string): unknown {
  try {
    return (owner as Record<string, unknown>)[key];
  } catch {
    return undefined;
  }
}

// Three independent checks: a result passes the first two, a failure text only the third,
// and whatever a check does not accept keeps its old value.
export function on_compile_completed(inputs: PreviewInputs, event: unknown): void {
  if (!isObject(event)) return;
  const payload = read_member(event, "payload");
  if (payload === undefined) return;
  if (isObject(payload)) {
    const bytes = decode_font_bytes(read_member(payload, "fontBytes"));
    if (bytes) {
      inputs.set_font(bytes);
      inputs.set_status(FONT_LOADED_STATUS);
    }
    const features = decode_feature_list(read_member(payload, "features"));
    if (features) inputs.set_features(features);
  }
  if (typeof payload === "string") {
    inputs.set_status(FAILURE_PREFIX + payload);
    inputs.set_font(undefined);
  }
}
