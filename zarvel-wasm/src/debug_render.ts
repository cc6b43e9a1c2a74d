// A diagnostic text for any script value, used where an error or answer is shown to the user:
// strings keep their double quotes, so an error text stays recognisable inside a message.

function inner(value: unknown, seen: Set<object>): string {
  switch (typeof value) {
    case "string":
      return JSON.stringify(value);
    case "number":
    case "boolean":
    case "undefined":
      return String(value);
    case "bigint":
      return `${value}n`;
    case "symbol":
      return value.toString();
    case "function":
      return `Function(${value.name || "anonymous"})`;
  }
  if (value === null) return "null";
  const obj = value as object;
  if (seen.has(obj)) return "[cycle]";
  seen.add(obj);
  try {
    if (obj instanceof Error) {
      const head = `${obj.name}: ${obj.message}`;
      return obj.stack ? `${head}\n${obj.stack}` : head;
    }
    if (Array.isArray(obj)) return `[${obj.map((item) => inner(item, seen)).join(", ")}]`;
    try {
      const json = JSON.stringify(obj);
      if (json !== undefined) return json;
    } catch {
      // not representable as JSON: fall through to the object's own description
    }
    return Object.prototype.toString.call(obj);
  } finally {
    seen.delete(obj);
  }
}

export function debug_render(value: unknown): string {
  return `JsValue(${inner(value, new Set())})`;
}

// The same wrapper around an error's name and message only, for errors of the page's own
// checks, whose stack says nothing to the user.
export function debug_render_message(error: Error): string {
  return `JsValue(${error.name}: ${error.message})`;
}
