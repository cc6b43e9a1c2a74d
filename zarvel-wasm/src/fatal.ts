// Unrecoverable stops of one page operation. They end that operation only; the report
// installed by main writes their message to the console.

export class FatalError extends Error {
  override name = "FatalError";
}

export function report_fatal(error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  console.error(`fatal: ${message}`);
}

const installed_flag = "__zarvelFatalReport";

// Catches what escapes a task or a handler, once per page.
export function install_fatal_report(win: Window): void {
  const flags = win as unknown as Record<string, unknown>;
  if (flags[installed_flag]) return;
  flags[installed_flag] = true;
  win.addEventListener("unhandledrejection", (event) => {
    event.preventDefault();
    report_fatal(event.reason);
  });
  win.addEventListener("error", (event) => {
    event.preventDefault();
    report_fatal(event.error ?? event.message);
  });
}
