// The compiles of each page that wait for their answer, by the font epoch they started in. A
// completion event does not say which compile it comes from; the native side sends a compile's
// event ahead of its answer and the bridge hands both out in that order, so an event can only be
// of a compile still waiting. While a compile of an earlier font waits, an event may be its
// result, and is not shown; the page sends the result of the open font's compile again itself
// once no such compile waits.

interface Ledger {
  waiting: number[];
  wake: (() => void)[];
}

const ledgers = new WeakMap<object, Ledger>();

function ledger_of(page: object): Ledger {
  let ledger = ledgers.get(page);
  if (!ledger) {
    ledger = { waiting: [], wake: [] };
    ledgers.set(page, ledger);
  }
  return ledger;
}

// Notes a compile of the font of `epoch` as waiting; the answer ends the wait.
export function compile_waiting(page: object, epoch: number): () => void {
  const ledger = ledger_of(page);
  ledger.waiting.push(epoch);
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    ledger.waiting.splice(ledger.waiting.indexOf(epoch), 1);
    for (const wake of ledger.wake.splice(0)) wake();
  };
}

// Whether a compile of a font before the one of `epoch` is still waiting for its answer.
export function earlier_compile_waiting(page: object, epoch: number): boolean {
  return ledgers.get(page)?.waiting.some((waiting) => waiting < epoch) ?? false;
}

// Settles once no compile of a font before the one of `epoch` waits.
export async function no_earlier_compile_waiting(page: object, epoch: number): Promise<void> {
  const ledger = ledger_of(page);
  while (earlier_compile_waiting(page, epoch)) {
    await new Promise<void>((resolve) => ledger.wake.push(resolve));
  }
}
