#include "zarvel/shell/shell.hpp"

namespace zarvel::shell {

// Requests travel as JSON text through the "zarvel" message handler, whose reply settles the
// promise; events arrive through __deliver, called by the shell. The shell replaces
// __ZARVEL_CHANNEL_TOKEN__ with a secret of the run: frames of other origins can post to the
// handler too, but cannot read the token out of this closure.
const std::string& default_bridge_script() {
  static const std::string script = R"JS((() => {
  'use strict';
  if (window.__ZARVEL__) return;
  const token = '__ZARVEL_CHANNEL_TOKEN__';
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zarvel;
  const listeners = new Map();
  let nextListener = 1;

  const toBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };

  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    if (!channel) { reject('the native side is not reachable'); return; }
    let message;
    try {
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const view = args instanceof ArrayBuffer ? new Uint8Array(args)
          : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        message = JSON.stringify({ token, cmd: String(cmd), bytes: toBase64(view) });
      } else {
        message = JSON.stringify({ token, cmd: String(cmd), args: args === undefined ? {} : args });
      }
    } catch (e) {
      reject(`cannot send the arguments of ${cmd}: ${e}`);
      return;
    }
    channel.postMessage(message).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) resolve(answer.value); else reject(answer.error);
    }, (e) => reject(String(e)));
  });

  const unlisten = (event, id) => {
    listeners.delete(id);
    return invoke('plugin:event|unlisten', { event, eventId: id });
  };

  const listen = (event, handler) => {
    const id = nextListener++;
    return invoke('plugin:event|listen', { event, handler: id }).then(() => {
      listeners.set(id, { event, handler });
      return () => unlisten(event, id);
    });
  };

  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload: payload === undefined ? null : payload });

  const deliver = (event, payload) => {
    for (const [id, entry] of Array.from(listeners)) {
      if (entry.event !== event) continue;
      try { entry.handler({ event, id, payload }); } catch (e) { console.error(e); }
    }
  };

  const bridge = Object.freeze({
    core: Object.freeze({ invoke }),
    event: Object.freeze({ listen, emit }),
    __deliver: deliver,
  });
  Object.defineProperty(window, '__ZARVEL__', { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)JS";
  return script;
}

}  // namespace zarvel::shell
