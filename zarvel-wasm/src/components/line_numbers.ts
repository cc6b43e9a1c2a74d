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

// The length of number_lines(count), worked out without building it.
export function numbers_length(count: number): number {
  let length = count - 1; // line feeds
  for (let digits = 1, first = 1; first <= count; digits++, first *= 10) {
    length += digits * (Math.min(count, first * 10 - 1) - first + 1);
  }
  return length;
}

// Brings a gutter text node from `shown` numbers to `wanted` by adding or cutting at its end
// only: WebKit then lays out just the lines at the end, instead of all of them (0.6 s at
// 100,000 lines) whenever a line is added or removed.
export function renumber(node: Text, shown: number, wanted: number): void {
  if (wanted > shown) {
    const added = new Array<number>(wanted - shown);
    for (let i = 0; i < added.length; i++) added[i] = shown + 1 + i;
    node.appendData((shown > 0 ? "\n" : "") + added.join("\n"));
  } else if (wanted < shown) {
    const keep = numbers_length(wanted);
    node.deleteData(keep, node.length - keep);
  }
}
