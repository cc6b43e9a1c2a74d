#include "zarvel/shell/shell.hpp"

namespace zarvel::shell {

// Requests travel as JSON text through the "zarvel" message handler, whose reply settles the
// promise; events arrive through __deliver (or __deliverParked for a big payload), called by the
// shell. The shell replaces __ZARVEL_CHANNEL_TOKEN__ with a secret of the run: frames of other
// origins can post to the handler too, but cannot read the token out of this closure.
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

  // Big answers and payloads are parked by the shell, gzipped, under a one-time key.
  const fetchParked = (key) => fetch('app://localhost/__zarvel_bridge/' + key).then((response) => {
    if (!response.ok) throw new Error(`status ${response.status}`);
    return new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).json();
  });

  const post = (cmd, write) => new Promise((resolve, reject) => {
    if (!channel) { reject('the native side is not reachable'); return; }
    let message;
    try {
      message = write();
    } catch (e) {
      reject(`cannot send the arguments of ${cmd}: ${e}`);
      return;
    }
    const settle = (answer) => { if (answer.ok) resolve(answer.value); else reject(answer.error); };
    channel.postMessage(message).then((reply) => {
      const answer = JSON.parse(reply);
      if (typeof answer.parked === 'string') {
        fetchParked(answer.parked).then(settle, (e) => reject(`the answer of ${cmd} was lost: ${e}`));
      } else {
        settle(answer);
      }
    }, (e) => reject(String(e)));
  });

  const invoke = (cmd, args = {}) => post(cmd, () => {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const view = args instanceof ArrayBuffer ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return JSON.stringify({ token, cmd: String(cmd), bytes: toBase64(view) });
    }
    return JSON.stringify({ token, cmd: String(cmd), args: args === undefined ? {} : args });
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

  const dispatch = (event, payload) => {
    for (const [id, entry] of Array.from(listeners)) {
      if (entry.event !== event) continue;
      try { entry.handler({ event, id, payload }); } catch (e) { console.error(e); }
    }
  };

  // Listeners get events in the order they were sent, also while a big payload is being fetched.
  let queue = Promise.resolve();
  const enqueue = (event, load) => {
    queue = queue.then(load).then((payload) => dispatch(event, payload),
                                  (e) => console.error(`the event ${event} was lost: ${e}`));
  };
  const deliver = (event, payload) => enqueue(event, () => payload);
  const deliverParked = (event, key) => {
    const loading = fetchParked(key);
    enqueue(event, () => loading);
  };

  // Once the shell admits the event, the page hands it to its own listeners: a copy made the
  // way the native side would make it, without sending the payload there and back.
  const emit = (event, payload) => {
    let text;
    try {
      text = payload === undefined ? 'null' : JSON.stringify(payload);
    } catch (e) {
      return Promise.reject(`cannot send the arguments of plugin:event|emit: ${e}`);
    }
    return post('plugin:event|emit', () => JSON.stringify({ token, cmd: 'plugin:event|emit', args: { event },
                                                            delivered_by_page: true }))
      .then(() => {
        deliver(String(event), JSON.parse(text === undefined ? 'null' : text));
        return null;
      });
  };

  const bridge = Object.freeze({
    core: Object.freeze({ invoke }),
    event: Object.freeze({ listen, emit }),
    __deliver: deliver,
    __deliverParked: deliverParked,
  });
  Object.defineProperty(window, '__ZARVEL__', { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)JS";
  return script;
}

}  // namespace zarvel::shell
