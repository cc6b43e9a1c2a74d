// The page's reading of the "font-loaded" payload. Strict about types, lenient about extra keys.

export interface LookupInfo {
  name: string;
  statementcount: number;
  isGhost: boolean;
}

export interface FeatureInfo {
  name: string;
  statementcount: number;
  lookups: LookupInfo[];
}

export interface LanguageSystemInfo {
  script: string;
  language: string;
  features: FeatureInfo[];
}

export interface FontInfo {
  path: string;
  familyname: string;
  stylename: string;
  glyphcount: number;
  glyphnames: string[];
  languagesystems: LanguageSystemInfo[];
  features: FeatureInfo[];
  lookups: LookupInfo[];
  feacontent: string | null;
  feaerror: string | null;
  // The native side's count of its loads, this one included; 0 for a summary that names none.
  // The editor names it back with its text, which the native side takes only for its current load.
  load: number;
}

export class DecodeError extends Error {
  override name = "Error";
}

const U32_MAX = 0xffff_ffff;

function describe(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "undefined";
  if (typeof value === "string") return `string ${JSON.stringify(value)}`;
  if (typeof value === "number") {
    return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  }
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "bigint") return `integer \`${value}\``;
  if (Array.isArray(value)) return "sequence";
  if (typeof value === "object") return "map";
  return typeof value;
}

function invalid(value: unknown, expected: string): DecodeError {
  return new DecodeError(`invalid type: ${describe(value)}, expected ${expected}`);
}

type Reader<T> = (value: unknown) => T;

function is_record(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

// A missing key fails; a key that is present but undefined is handed to the reader.
function field<T>(obj: Record<string, unknown>, key: string, read: Reader<T>): T {
  const value = obj[key];
  if (value === undefined && !(key in obj)) throw new DecodeError(`missing field \`${key}\``);
  return read(value);
}

function optional_field<T>(obj: Record<string, unknown>, key: string, read: Reader<T>): T | null {
  const value = obj[key];
  return value === undefined || value === null ? null : read(value);
}

const text: Reader<string> = (value) => {
  if (typeof value !== "string") throw invalid(value, "a string");
  return value;
};

const u32: Reader<number> = (value) => {
  const n = typeof value === "bigint" ? Number(value) : value;
  if (typeof n !== "number" || !Number.isInteger(n)) throw invalid(value, "u32");
  if (n < 0 || n > U32_MAX) throw new DecodeError(`invalid value: ${describe(value)}, expected u32`);
  return n;
};

const u64: Reader<number> = (value) => {
  const n = typeof value === "bigint" ? Number(value) : value;
  if (typeof n !== "number" || !Number.isInteger(n)) throw invalid(value, "u64");
  if (n < 0 || !Number.isSafeInteger(n)) throw new DecodeError(`invalid value: ${describe(value)}, expected u64`);
  return n;
};

const flag: Reader<boolean> = (value) => {
  if (typeof value !== "boolean") throw invalid(value, "a boolean");
  return value;
};

function list<T>(read: Reader<T>): Reader<T[]> {
  return (value) => {
    if (!is_record(value) || typeof (value as unknown as Iterable<unknown>)[Symbol.iterator] !== "function") {
      throw invalid(value, "a sequence");
    }
    return Array.from(value as unknown as Iterable<unknown>, read);
  };
}

function record<T>(name: string, read: (obj: Record<string, unknown>) => T): Reader<T> {
  return (value) => {
    if (!is_record(value)) throw invalid(value, `struct ${name}`);
    return read(value);
  };
}

const lookup_info = record<LookupInfo>("LookupInfo", (o) => ({
  name: field(o, "name", text),
  statementcount: field(o, "statementcount", u32),
  isGhost: field(o, "isGhost", flag),
}));

const feature_info = record<FeatureInfo>("FeatureInfo", (o) => ({
  name: field(o, "name", text),
  statementcount: field(o, "statementcount", u32),
  lookups: field(o, "lookups", list(lookup_info)),
}));

const language_system_info = record<LanguageSystemInfo>("LanguageSystemInfo", (o) => ({
  script: field(o, "script", text),
  language: field(o, "language", text),
  features: field(o, "features", list(feature_info)),
}));

export const decode_font_info: Reader<FontInfo> = record<FontInfo>("FontInfo", (o) => ({
  path: field(o, "path", text),
  familyname: field(o, "familyname", text),
  stylename: field(o, "stylename", text),
  glyphcount: field(o, "glyphcount", u32),
  glyphnames: field(o, "glyphnames", list(text)),
  languagesystems: field(o, "languagesystems", list(language_system_info)),
  features: field(o, "features", list(feature_info)),
  lookups: field(o, "lookups", list(lookup_info)),
  feacontent: optional_field(o, "feacontent", text),
  feaerror: optional_field(o, "feaerror", text),
  load: optional_field(o, "load", u64) ?? 0,
}));
