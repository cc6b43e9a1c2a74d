// Unrecoverable stops of one page operation. They end that operation only; the report
// installed by main writes their message to the console.

export class FatalError extends Error {
  override name = "FatalError";
}

export function reportFatal(error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  console.error(`fatal: ${message}`);
}

const installedFlag = "__zarvelFatalReport";

// Catches what escapes a task or a handler, once per page.
export function installFatalReport(win: Window): void {
  const flags = win as unknown as Record<string, unknown>;
  if (flags[installedFlag]) return;
  flags[installedFlag] = true;
  win.addEventListener("unhandledrejection", (event) => {
    event.preventDefault();
    reportFatal(event.reason);
  });
  win.addEventListener("error", (event) => {
    event.preventDefault();
    reportFatal(event.error ?? event.message);
  });
}
