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

// The shortest decimal M × 10^e (M of `precision` digits or fewer) that reads back as `value`.
function shortest_round_trip(value: number): [number, number] {
  for (let precision = 1; ; precision++) {
    const [mantissaText, exponentText] = value.toExponential(precision - 1).split("e");
    const nearest = Number(mantissaText.replace(".", ""));
    const exponent = Number(exponentText) - (precision - 1);
    // Next to a power of two the float's rounding interval is lopsided, so a neighbour
    // of the nearest decimal may read back where the nearest one does not.
    for (const mantissa of [nearest, nearest + 1, nearest - 1]) {
      if (mantissa > 0 && Math.fround(Number(`${mantissa}e${exponent}`)) === value) return [mantissa, exponent];
    }
  }
}

export function float32_text(input: number): string {
  const value = Math.fround(input);
  if (!Number.isFinite(value)) return String(value);
  // -0 draws the same as 0 and reads better without its sign.
  if (value === 0) return "0";
  const magnitude = Math.abs(value);
  const sign = value < 0 ? "-" : "";
  // Whole floats below 2^24 are their own shortest text; larger ones may end in rounded zeros.
  if (Number.isInteger(magnitude) && magnitude < 16777216) return sign + String(magnitude);
  const [mantissa, exponent] = shortest_round_trip(magnitude);
  return sign + plain_decimal(mantissa, exponent);
}
