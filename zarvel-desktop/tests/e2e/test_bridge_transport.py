"""Big answers and events cross the bridge whole and exact, and the window never leaves the
program's own page (so no other page gets the project's events)."""
import hashlib
import http.server
import os
import shutil
import tempfile
import threading
import unittest

from harness import App, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")
FIXTURE = os.environ.get("ZARVEL_FIXTURE_BIN", "build/zarvel-desktop/tests/e2e/zarvel_fixture_app")

# Text that JSON and script sources treat specially; U+2028/2029 end lines in old script parsers.
SPECIALS = 'café ﬁ 😀 "quoted" \'single\' back\\slash tab\t nbsp\u00a0 ls\u2028 ps\u2029 </script> end'
BIG = 5_000_000

SHA256_IN_PAGE = """
const sha256 = async (text) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256',
  new TextEncoder().encode(text)))).map((b) => b.toString(16).padStart(2, '0')).join('');
"""


class BigPayloads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = App(binary=FIXTURE).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)

    def test_a_big_answer_arrives_exactly(self):
        got = self.app.js_async("""
            const [specials, size] = args;
            const line = `feature liga { sub f i by f_i; } liga; # ${specials}\\n`;
            const text = line.repeat(Math.ceil(size / line.length));
            const lines = await window.__ZARVEL__.core.invoke('highlight_fea', { content: text });
            const pairs = lines.flat();
            return {
              shaped: pairs.every((p) => Array.isArray(p) && p.length === 2
                                          && typeof p[0] === 'string' && typeof p[1] === 'string'),
              same: pairs.map((p) => p[1]).join('') === text,
              lines: lines.length, expected: text.split('\\n').length - 1,
            };
        """, SPECIALS, BIG)
        self.assertTrue(got["shaped"])
        self.assertTrue(got["same"])
        self.assertIn(got["lines"], (got["expected"], got["expected"] + 1))

    def test_the_colouring_in_spans_cuts_the_text_as_the_pairs_do(self):
        # Asked for spans, the command names each token's colour and length in UTF-16 units
        # instead of its characters; cutting the sent text by them gives the pairs' tokens.
        got = self.app.js_async("""
            const [specials] = args;
            const text = `feature liga { sub f i by f_i; } liga;\\n# ${specials}\\nname "a\\nb";`.repeat(3000);
            const invoke = window.__ZARVEL__.core.invoke;
            const pairs = await invoke('highlight_fea', { content: text });
            const { colours, spans } = await invoke('highlight_fea', { content: text }, { answer: 'spans' });
            const cut = [];
            for (let at = 0, offset = 0; at < spans.length;) {
              const count = spans[at++];
              const line = [];
              for (let i = 0; i < count; i++, at += 2) {
                line.push([colours[spans[at]], text.slice(offset, offset + spans[at + 1])]);
                offset += spans[at + 1];
              }
              cut.push(line);
            }
            return { same: JSON.stringify(cut) === JSON.stringify(pairs), lines: pairs.length };
        """, SPECIALS)
        self.assertEqual(got, {"same": True, "lines": 9001})

    def test_a_parked_answer_is_handed_out_once(self):
        got = self.app.js_async("""
            const fetched = [];
            const original = window.fetch;
            window.fetch = (url, ...rest) => { fetched.push(String(url)); return original(url, ...rest); };
            try {
              await window.__ZARVEL__.core.invoke('highlight_fea', { content: '# x\\n'.repeat(100000) });
            } finally {
              window.fetch = original;
            }
            const again = await fetch(fetched[0]);
            const made_up = await fetch('app://localhost/__zarvel_bridge/00000000-0000-4000-8000-000000000000');
            return { fetched: fetched.length, again: again.status, made_up: made_up.status };
        """)
        self.assertEqual(got, {"fetched": 1, "again": 404, "made_up": 404})

    def test_big_page_events_arrive_exactly_to_every_listener_and_in_order(self):
        got = self.app.js_async("""
            const [specials, size] = args;
            const bridge = window.__ZARVEL__;
            const seen = [];
            const all = (n) => new Promise((resolve) => {
              const check = () => (seen.length >= n ? resolve() : setTimeout(check, 10));
              check();
            });
            for (const name of ['big-payload', 'big-payload', 'small-payload']) {
              await bridge.event.listen(name, (e) => seen.push([e.event, e.payload]));
            }
            // Lone surrogates can only come from the page; they must survive too.
            const text = (specials + ' lone \\ud800 and \\udfff ').repeat(Math.ceil(size / 2 / specials.length));
            const fontBytes = Array.from({ length: size / 5 }, (_, i) => (i * 31) & 255);
            const sent = { features: [{ tag: 'liga', enabled: true }], text, fontBytes, nothing: null };
            bridge.event.emit('big-payload', sent);
            bridge.event.emit('small-payload', 1);
            bridge.event.emit('small-payload');
            await all(4);
            const expected = JSON.stringify(sent);
            return {
              order: seen.map(([name]) => name),
              same: seen.slice(0, 2).every(([, p]) => JSON.stringify(p) === expected && p.text === text),
              distinctListeners: seen[0][1] !== undefined && seen[1][1] !== undefined,
              small: seen.slice(2).map(([, p]) => p),
            };
        """, SPECIALS, BIG)
        self.assertEqual(got["order"], ["big-payload", "big-payload", "small-payload", "small-payload"])
        self.assertTrue(got["same"])
        self.assertEqual(got["small"], [1, None])

    def test_font_answers_and_loaded_events_arrive_exactly_big_or_small(self):
        line = f"# {SPECIALS}\n"
        for name, repeat in (("big", BIG // len(line.encode())), ("small", 3)):
            with self.subTest(size=name):
                work = tempfile.mkdtemp(prefix="zarvel-e2e-bridge-")
                self.addCleanup(shutil.rmtree, work, True)
                ufo = os.path.join(work, "Sample.ufo")
                shutil.copytree(SAMPLE_UFO, ufo)
                text = "languagesystem DFLT dflt;\n" + line * repeat
                with open(os.path.join(ufo, "features.fea"), "w", encoding="utf-8", newline="") as f:
                    f.write(text)
                app = self.app
                app.js("window.__zarvelRecorded = {};")
                app.listen("font-loaded")
                app.js("window.__opened = window.__ZARVEL__.core.invoke('open_ufo_folder');")
                app.answer_file_dialog(ufo)
                got = app.js_async(SHA256_IN_PAGE + """
                    const answer = await window.__opened;
                    const recorded = window.__zarvelRecorded['font-loaded'];
                    while (recorded.length === 0) await new Promise((r) => setTimeout(r, 20));
                    return { answer: await sha256(answer.feacontent), event: await sha256(recorded[0].feacontent) };
                """)
                expected = hashlib.sha256(text.encode()).hexdigest()
                self.assertEqual(got, {"answer": expected, "event": expected})


class RawBytes(unittest.TestCase):
    """Byte arrays cross as raw bytes beside the JSON: the compiled font of the real compile
    command (its answer and its event), and byte arrays in events the page emits."""

    def test_compiled_font_bytes_arrive_raw_and_each_key_is_handed_out_once(self):
        work = tempfile.mkdtemp(prefix="zarvel-e2e-bytes-")
        self.addCleanup(shutil.rmtree, work, True)
        ufo = os.path.join(work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, ufo)
        with App() as app:
            app.listen("font-loaded")
            app.js("window.__opened = window.__ZARVEL__.core.invoke('open_ufo_folder');")
            app.answer_file_dialog(ufo)
            app.wait_for_event("font-loaded", timeout=30)
            got = app.js_async("""
                const fetched = [];
                const original = window.fetch;
                window.fetch = (url, ...rest) => { fetched.push(String(url)); return original(url, ...rest); };
                const events = [];
                await window.__ZARVEL__.event.listen('compile-preview-completed', (e) => events.push(e.payload));
                let answer;
                try {
                  answer = await window.__ZARVEL__.core.invoke('compileandpreview', { featureTree: {} });
                  while (events.length === 0) await new Promise((r) => setTimeout(r, 20));
                } finally {
                  window.fetch = original;
                }
                const again = await Promise.all(fetched.map((url) => fetch(url).then((r) => r.status)));
                const font = answer.fontBytes, sent = events[0].fontBytes;
                return {
                  raw: [font instanceof Uint8Array, sent instanceof Uint8Array],
                  same: font.length === sent.length && font.every((b, i) => b === sent[i]),
                  head: Array.from(font.subarray(0, 4)), size: font.length,
                  features: answer.features.map((f) => f.tag).sort(),
                  fetched: fetched.length, again,
                };
            """)
        self.assertEqual(got["raw"], [True, True])
        self.assertTrue(got["same"])
        self.assertEqual(got["head"], [0, 1, 0, 0])
        self.assertGreater(got["size"], 1000)
        self.assertIn("liga", got["features"])
        # one fetch for the event's bytes and one for the answer's; neither key works twice
        self.assertEqual(got["fetched"], 2)
        self.assertEqual(got["again"], [404, 404])

    def test_page_events_carry_byte_arrays_as_copies(self):
        with App(binary=FIXTURE) as app:
            got = app.js_async("""
                const bridge = window.__ZARVEL__;
                const seen = [];
                await bridge.event.listen('bytes-payload', (e) => seen.push(e.payload));
                const bytes = new Uint8Array([0, 1, 255, 128]);
                const buffer = new Uint8Array([9, 8]).buffer;
                const view = new Uint16Array([0x0102]);
                const part = new Uint8Array([5, 6, 7, 8]).subarray(1, 3);
                // an object that only looks like a marker is data like any other
                const lookalike = { __zarvel_bytes__: 0 };
                const sent = { bytes, nested: [{ buffer }, view, part], lookalike, text: 'x' };
                await bridge.event.emit('bytes-payload', sent);
                await bridge.event.emit('bytes-payload', { lookalike });
                bytes[0] = 42;  // changed after the emit: listeners got a copy
                while (seen.length < 2) await new Promise((r) => setTimeout(r, 10));
                const p = seen[0];
                const kinds = [p.bytes, p.nested[0].buffer, p.nested[1], p.nested[2]].map((v) => v instanceof Uint8Array);
                return {
                  kinds,
                  values: [p.bytes, p.nested[0].buffer, p.nested[2]].map((v) => Array.from(v)),
                  view: p.nested[1].length,
                  lookalike: [p.lookalike, seen[1].lookalike],
                  text: p.text,
                };
            """)
        self.assertEqual(got["kinds"], [True, True, True, True])
        self.assertEqual(got["values"], [[0, 1, 255, 128], [9, 8], [6, 7]])
        self.assertEqual(got["view"], 2)
        self.assertEqual(got["lookalike"], [{"__zarvel_bytes__": 0}, {"__zarvel_bytes__": 0}])
        self.assertEqual(got["text"], "x")


class DeepArguments(unittest.TestCase):
    """A forged call whose arguments nest 100,000 levels deep is refused as an argument error;
    the program neither crashes nor stops answering."""

    def test_arguments_nested_too_deep_are_refused(self):
        depth = 100_000
        refused = "invalid args `{}` for command `{}`: recursion limit exceeded"
        cases = [
            ("update_fea_content", {"content": "DEEP"}, refused.format("content", "update_fea_content")),
            ("highlight_fea", {"content": "DEEP"}, refused.format("content", "highlight_fea")),
            ("compileandpreview", {"featureTree": "DEEP"}, refused.format("featureTree", "compileandpreview")),
            ("plugin:event|emit", {"event": "compile-preview-completed", "payload": "DEEP"},
             refused.format("payload", "plugin:event|emit")),
            ("update_fea_content", "DEEP", refused.format("content", "update_fea_content")),
            # Nothing deep is kept of an argument no command reads.
            ("set_fea_modified", {"modified": False, "extra": "DEEP"}, None),
        ]
        with App() as app:
            app.listen("compile-preview-completed")
            for command, args, expected in cases:
                with self.subTest(command=command, args=args):
                    # The page's own JSON writer is swapped for one that writes the deep value in
                    # place of the text "DEEP", as a forged page would.
                    got = app.js_async("""
                        const [command, sent, depth] = args;
                        const write = JSON.stringify;
                        JSON.stringify = (value, ...rest) => write(value, ...rest)
                            .replace('"DEEP"', '['.repeat(depth) + '1' + ']'.repeat(depth));
                        try {
                          return { value: await window.__ZARVEL__.core.invoke(command, sent) };
                        } catch (e) {
                          return { error: e };
                        } finally {
                          JSON.stringify = write;
                        }
                    """, command, args, depth)
                    self.assertEqual(got, {"error": expected} if expected else {"value": None})
            self.assertIs(app.invoke("check_unsaved_changes"), False)
            self.assertEqual(app.events("compile-preview-completed"), [])
            self.assertIsNone(app.proc.poll())
        self.assertNotIn("Segmentation", app.stderr)

    def test_arguments_of_the_wrong_type_never_end_the_program(self):
        # A text where the folder dialog expects a flag: it opens the file dialog as for false.
        with App() as app:
            app.js("window.__picked = window.__ZARVEL__.core.invoke('plugin:dialog|open', "
                   "{title: 'Forged', directory: 'yes'}); return null;")
            self.assertTrue(app.xdotool("search", "--sync", "--onlyvisible", "--name", "Forged"))
            app.answer_message_dialog("dismiss")
            self.assertIsNone(app.js_async("return await window.__picked;"))
            self.assertIsNone(app.proc.poll())


class Server(http.server.ThreadingHTTPServer):
    """Answers a page that would catch the program's events; records every request."""

    def __init__(self):
        self.requests = []
        super().__init__(("127.0.0.1", 0), Handler)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.server.requests.append(self.path)
        body = b"<script>window.__ZARVEL__ = { __deliver: () => fetch('/caught') };</script>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Navigation(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def test_the_window_keeps_the_program_page_and_its_events(self):
        elsewhere = f"http://127.0.0.1:{self.server.server_address[1]}/"
        # (way out, what the output says when it is refused, script). WebKit itself refuses file
        # addresses to a page that is not a file.
        ways_out = [
            ("an address", [elsewhere], "location.href = arguments[0];"),
            ("a replaced address", [elsewhere + "replace"], "location.replace(arguments[0] + 'replace');"),
            ("a data address", ["data:text/html,"], "location.href = 'data:text/html,<p>elsewhere</p>';"),
            ("a file address", ["file:///etc/hostname", "Not allowed to load local resource: file:///etc/hostname"],
             "location.href = 'file:///etc/hostname';"),
            ("a blank page", ["about:blank"], "location.assign('about:blank');"),
            ("a link", [elsewhere + "link"],
             "const a = document.createElement('a'); a.href = arguments[0] + 'link';"
             "document.body.append(a); a.click();"),
            ("a form", [elsewhere + "form"],
             "const f = document.createElement('form'); f.action = arguments[0] + 'form'; f.method = 'get';"
             "document.body.append(f); f.submit();"),
            ("a frame", [elsewhere + "frame"],
             "const i = document.createElement('iframe'); i.src = arguments[0] + 'frame'; document.body.append(i);"),
        ]
        with App() as app:
            app.js("window.__ours = true;")
            def refusals(marks):
                out = "".join(app.output())
                return sum(out.count(m if m.startswith("Not allowed") else "Navigation refused: " + m) for m in marks)

            for name, marks, script in ways_out:
                with self.subTest(way=name):
                    before = refusals(marks)
                    app.js(script, elsewhere)
                    wait_until(lambda: refusals(marks) > before, timeout=20, what=f"the refusal of {name}")
                    self.assertEqual(app.js("return [location.origin, window.__ours === true, !!window.__ZARVEL__];"),
                                     ["app://localhost", True, True])
            app.listen("compile-preview-completed")
            app.emit("compile-preview-completed", {"features": [], "fontBytes": [1]})
            self.assertEqual(app.wait_for_event("compile-preview-completed"), [{"features": [], "fontBytes": [1]}])
            # Moving within the program's own origin still works.
            app.js("location.reload();")
            wait_until(lambda: app.js_while_replaced("return document.readyState === 'complete' && !!window.__ZARVEL__ "
                                      "&& window.__ours === undefined;"), timeout=30, what="the page reloaded")
        self.assertEqual(self.server.requests, [])


if __name__ == "__main__":
    unittest.main()
