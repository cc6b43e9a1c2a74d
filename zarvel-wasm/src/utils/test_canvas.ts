// A 2D context for tests that records what is drawn; jsdom has no canvas of its own.
export interface RecordingContext {
  calls: string[];
  context: CanvasRenderingContext2D;
}

const round = (value: unknown) => (typeof value === "number" ? String(Math.round(value * 1000) / 1000) : String(value));

export function recording_context(): RecordingContext {
  const calls: string[] = [];
  const method = (name: string) => (...args: unknown[]) => void calls.push(`${name} ${args.map(round).join(" ")}`.trim());
  const context = {
    clearRect: method("clearRect"),
    beginPath: method("beginPath"),
    moveTo: method("moveTo"),
    lineTo: method("lineTo"),
    quadraticCurveTo: method("quadraticCurveTo"),
    bezierCurveTo: method("bezierCurveTo"),
    closePath: method("closePath"),
    stroke: method("stroke"),
    fill: method("fill"),
    set strokeStyle(value: string) {
      calls.push(`strokeStyle ${value}`);
    },
    set fillStyle(value: string) {
      calls.push(`fillStyle ${value}`);
    },
    set lineWidth(value: number) {
      calls.push(`lineWidth ${value}`);
    },
  };
  return { calls, context: context as unknown as CanvasRenderingContext2D };
}

// Every canvas of the page draws into one recording.
export function install_recording_canvas(): RecordingContext {
  const recording = recording_context();
  HTMLCanvasElement.prototype.getContext = (() => recording.context) as unknown as HTMLCanvasElement["getContext"];
  return recording;
}
