// The gutter's text: 1 to N, one per line; a final line feed starts no extra line.
export function line_count(text: string): number {
  let count = 1;
  let at = text.indexOf("\n");
  while (at !== -1) {
    if (at < text.length - 1) count++;
    at = text.indexOf("\n", at + 1);
  }
  return count;
}

export function line_numbers(text: string): string {
  return number_lines(line_count(text));
}

export function number_lines(count: number): string {
  const numbers = new Array<number>(count);
  for (let i = 0; i < count; i++) numbers[i] = i + 1;
  return numbers.join("\n");
}
