/*
 * Holds the script that the shell injects into each local page, which installs a frozen
 * window.__ZARVEL__ once and never replaces it. Requests go out through post, and each reply, once
 * parked data and attachments are fetched, joins the single promise chain `queue`, as do
 * deliveries. Answers and events therefore reach the page in the order they arrived, even while a
 * slower fetch is still running. Native requests wait in `waiting` until a trusted marker keypress
 * pops them, one marker to one request. The token placeholder must be replaced before the script
 * is injected.
 */
#include "zarvel/shell/bridge_script.hpp"

namespace zarvel::shell {

// Requests travel as JSON text through the "zarvel" message handler, whose reply settles the
// promise; events arrive through __deliver (or __deliverParked for a big payload), called by the
// shell. Raw bytes travel apart from the JSON (byte_attachments.hpp): the answer or the delivery
// lists their keys, and each marker in the value becomes a Uint8Array before anyone sees it. The shell replaces __ZARVEL_CHANNEL_TOKEN__ with a secret of the run: frames of other
// origins can post to the handler too, but cannot read the token out of this closure.
const std::string& default_bridge_script() {
  // Built once on first call, as a static local, and kept for the rest of the program. Inside the
  // script, toBase64 converts 0x8000 bytes per fromCharCode.apply call to keep the argument count
  // bounded. attach replaces a marker only when its index lies within the list, and leaves any
  // other marker object as it is. A request that no answerer claims is still pushed to `waiting`
  // with a no-op run, so that the next marker pairs with the right request. The keyup listener
  // swallows the marker's release as well, so no page handler sees either half of it.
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

  // Big answers and payloads are parked by the shell, gzipped, under a one-time key; attachments
  // as they are.
  const fetchKey = (key) => fetch('app://localhost/__zarvel_bridge/' + key).then((response) => {
    if (!response.ok) throw new Error(`status ${response.status}`);
    return response;
  });
  const fetchParked = (key) => fetchKey(key).then((response) =>
    new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).json());
  const fetchBytes = (keys) => Promise.all((keys || []).map((key) =>
    fetchKey(key).then((response) => response.arrayBuffer()).then((buffer) => new Uint8Array(buffer))));

  // Puts attachment i where the value holds { __zarvel_bytes__: i }. Only values sent with
  // attachments are searched.
  const BYTES = '__zarvel_bytes__';
  const attach = (value, list, marker = BYTES) => {
    if (list.length === 0) return value;
    const visit = (v) => {
      if (v === null || typeof v !== 'object') return v;
      const keys = Object.keys(v);
      if (!Array.isArray(v) && keys.length === 1 && keys[0] === marker) {
        const at = v[marker];
        if (Number.isInteger(at) && at >= 0 && at < list.length) return list[at];
      }
      for (const key of keys) {
        const next = visit(v[key]);
        // defineProperty: a "__proto__" member that JSON made must not become the prototype
        if (next !== v[key]) Object.defineProperty(v, key, { value: next, writable: true, enumerable: true, configurable: true });
      }
      return v;
    };
    return visit(value);
  };

  // Events and answers are handed out in the order they reached the page.
  let queue = Promise.resolve();

  const post = (cmd, write) => new Promise((resolve, reject) => {
    if (!channel) { reject('the native side is not reachable'); return; }
    let message;
    try {
      message = write();
    } catch (e) {
      reject(`cannot send the arguments of ${cmd}: ${e}`);
      return;
    }
    const withBytes = (answer) => (answer.ok && Array.isArray(answer.bytes)
      ? fetchBytes(answer.bytes).then((list) => ({ ok: true, value: attach(answer.value, list) })) : answer);
    const settle = (answer) => (answer.ok ? resolve(answer.value) : reject(answer.error));
    const lost = (e) => reject(`the answer of ${cmd} was lost: ${e}`);
    channel.postMessage(message).then((reply) => {
      const answer = JSON.parse(reply);
      const load = () => (typeof answer.parked === 'string' ? fetchParked(answer.parked) : Promise.resolve(answer))
        .then(withBytes);
      // Settled in turn with the events that came before it, so an event the native side sent
      // ahead of its answer is heard first. Its bytes are fetched only then: fetches at the same
      // time share one way in, and the event's (a compiled font) would take twice as long.
      queue = queue.then(load).then(settle, lost);
    }, (e) => reject(String(e)));
  });

  // options.answer asks a command for a more compact form of its answer, where it has one.
  const invoke = (cmd, args = {}, options = undefined) => post(cmd, () => {
    const answer = options && typeof options.answer === 'string' ? { answer: options.answer } : {};
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const view = args instanceof ArrayBuffer ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return JSON.stringify({ token, cmd: String(cmd), bytes: toBase64(view), ...answer });
    }
    return JSON.stringify({ token, cmd: String(cmd), args: args === undefined ? {} : args, ...answer });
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
  const enqueue = (event, load) => {
    queue = queue.then(load).then((payload) => dispatch(event, payload),
                                  (e) => console.error(`the event ${event} was lost: ${e}`));
  };
  // Fetches start at once; the listeners still get events in order.
  // The marks time the stages of a delivery for the benchmarks and the browser's tools.
  const deliver = (event, payload, keys) => {
    performance.mark('bridge-event-arrived');
    if (!keys) return enqueue(event, () => payload);
    const loading = fetchBytes(keys).then((list) => {
      performance.mark('bridge-bytes-fetched');
      return list;
    });
    return enqueue(event, () => loading.then((list) => attach(payload, list)));
  };
  const deliverParked = (event, key, keys) => {
    const loading = Promise.all([fetchParked(key), fetchBytes(keys)]);
    enqueue(event, () => loading.then(([payload, list]) => attach(payload, list)));
  };

  // JSON text of a page value whose byte arrays (ArrayBuffer and its views) are taken out as
  // copies, as the native side would send them. Their markers carry the secret, so no object of
  // the page's own data is taken for one.
  const PAGE_BYTES = BYTES + token;
  const withoutBytes = (payload) => {
    const list = [];
    const text = JSON.stringify(payload, (key, value) => {
      if (value instanceof ArrayBuffer) value = new Uint8Array(value);
      if (!ArrayBuffer.isView(value)) return value;
      list.push(new Uint8Array(value.buffer.slice(value.byteOffset, value.byteOffset + value.byteLength)));
      return { [PAGE_BYTES]: list.length - 1 };
    });
    return { text, list };
  };

  // Once the shell admits the event, the page hands it to its own listeners: a copy made the
  // way the native side would make it, without sending the payload there and back.
  const emit = (event, payload) => {
    let copy;
    try {
      copy = payload === undefined ? { text: 'null', list: [] } : withoutBytes(payload);
    } catch (e) {
      return Promise.reject(`cannot send the arguments of plugin:event|emit: ${e}`);
    }
    return post('plugin:event|emit', () => JSON.stringify({ token, cmd: 'plugin:event|emit', args: { event },
                                                            delivered_by_page: true }))
      .then(() => {
        deliver(String(event), attach(JSON.parse(copy.text === undefined ? 'null' : copy.text), copy.list, PAGE_BYTES));
        return null;
      });
  };

  // Requests of the native side, answered by the page's answerers (core.answer). The shell sends
  // a marker key behind the keys it has received so far; a request is answered once its marker
  // arrives, so every key typed before it has been handled, and after the events sent before it
  // have been handed out. The marker never reaches the page's own listeners.
  const answerers = new Map();
  const waiting = [];
  const answer = (name, handler) => {
    if (typeof handler !== 'function') throw new TypeError('an answerer must be a function');
    const key = String(name);
    answerers.set(key, handler);
    return () => { if (answerers.get(key) === handler) answerers.delete(key); };
  };
  const respond = (name) => {
    const handler = answerers.get(name);
    if (!handler) return { answered: false };
    return Promise.resolve().then(() => handler())
      .then((value) => ({ answered: true, value: value === undefined ? null : value }), (e) => ({ error: String(e) }));
  };
  // A request nobody answers is settled at once, but still waits for its marker: each marker
  // belongs to the request sent just before it.
  const request = (id, name) => new Promise((resolve) => {
    if (!answerers.has(String(name))) {
      resolve('{"answered":false}');
      waiting.push({ id, run: () => {} });
      return;
    }
    waiting.push({ id, run: () => queue.then(() => respond(String(name))).then((a) => resolve(JSON.stringify(a))) });
  });
  const cancelRequest = (id) => {
    const at = waiting.findIndex((entry) => entry.id === id);
    if (at >= 0) waiting.splice(at, 1);
  };
  // F35 with Ctrl, Shift, Alt and Meta held: no keyboard sends it.
  const isMarker = (e) => e.isTrusted && (e.key === 'F35' || e.key === 'Unidentified') &&
    e.ctrlKey && e.shiftKey && e.altKey && e.metaKey;
  window.addEventListener('keydown', (e) => {
    if (!isMarker(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    const next = waiting.shift();
    if (next) next.run();
  }, true);
  window.addEventListener('keyup', (e) => {
    if (!isMarker(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);

  const bridge = Object.freeze({
    core: Object.freeze({ invoke, answer }),
    event: Object.freeze({ listen, emit }),
    __deliver: deliver,
    __deliverParked: deliverParked,
    __request: request,
    __cancelRequest: cancelRequest,
  });
  Object.defineProperty(window, '__ZARVEL__', { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)JS";
  // Every call returns the same text with the placeholder still in it, so a caller copies it
  // before substituting the token, as install_bridge does.
  return script;
}

}  // namespace zarvel::shell
