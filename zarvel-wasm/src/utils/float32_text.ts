// A 32-bit float as the shortest decimal that reads back as the same float, never in
// exponent notation. JavaScript's own number text is shortest for 64-bit doubles, which
// writes 0.1f as 0.10000000149011612 and small or large values with an exponent.

// Digits of a decimal value M × 10^exponent written out in full.
function plain_decimal(mantissa: number, exponent: number): string {
  let digits = String(mantissa);
  while (digits.length > 1 && digits.endsWith("0")) {
    digits = digits.slice(0, -1);
    exponent += 1;
  }
  if (exponent >= 0) return digits + "0".repeat(exponent);
  const point = digits.length + exponent;
  return point > 0
    ? `${digits.slice(0, point)}.${digits.slice(point)}`
    : `0.${"0".repeat(-point)}${digits}`;
}

// The shortest decimal M × 10^e that reads back as `value`.
function shortest_round_trip(value: number): [number, number] {
  // Only at a power of two is the float's rounding interval lopsided, so that a neighbour of
  // the nearest decimal may read back where the nearest one does not.
  const lopsided = Math.log2(value) % 1 === 0;
  for (let precision = 1; ; precision++) {
    const nearest = value.toPrecision(precision);
    if (!lopsided && Math.fround(Number(nearest)) !== value) continue;
    const [mantissaText, exponentText] = value.toExponential(precision - 1).split("e");
    const digits = Number(mantissaText.replace(".", ""));
    const exponent = Number(exponentText) - (precision - 1);
    for (const mantissa of lopsided ? [digits, digits + 1, digits - 1] : [digits]) {
      if (mantissa > 0 && Math.fround(Number(`${mantissa}e${exponent}`)) === value) return [mantissa, exponent];
    }
  }
}

// Outlines repeat their fractional coordinates (component offsets, half units) many times.
const written = new Map<number, string>();
const WRITTEN_LIMIT = 4096;

export function float32_text(input: number): string {
  const value = Math.fround(input);
  // Whole floats below 2^24 are their own shortest text; larger ones may end in rounded zeros.
  // (-0 draws the same as 0 and is written without its sign, as String does.)
  if (Number.isInteger(value) && value < 16777216 && value > -16777216) return String(value);
  if (!Number.isFinite(value)) return String(value);
  const magnitude = Math.abs(value);
  const sign = value < 0 ? "-" : "";
  let text = written.get(value);
  if (text === undefined) {
    const [mantissa, exponent] = shortest_round_trip(magnitude);
    text = sign + plain_decimal(mantissa, exponent);
    if (written.size >= WRITTEN_LIMIT) written.clear();
    written.set(value, text);
  }
  return text;
}
