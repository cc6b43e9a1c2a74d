"""The shell end to end: page serving, the bridge, grants, argument errors, events, exits."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import App, InvokeError, Xvfb, free_port, wait_until
from test_project_files import set_editor_text

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")
FIXTURE = os.environ.get("ZARVEL_FIXTURE_BIN", "build/zarvel-desktop/tests/e2e/zarvel_fixture_app")


def rejection(app, command, args=None):
    with unittest.TestCase().assertRaises(InvokeError) as caught:
        app.invoke(command, args)
    return caught.exception.value


class ShippedApp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = App().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)

    def setUp(self):
        set_editor_text(self.app, "")
        self.app.invoke("set_fea_modified", {"modified": False})

    def test_window_shows_our_page_from_the_asset_store(self):
        self.assertEqual(self.app.driver.url(), "app://localhost/index.html")
        self.assertEqual(self.app.xdotool("getwindowname", self.app.window_id()), "ZARVEL - OpenType Feature Editor")
        self.assertEqual(self.app.window_geometry(), (1200, 800))
        self.app.screenshot("shipped-page.png")

    def test_wasm_is_served_as_application_wasm_and_compiles_by_streaming(self):
        result = self.app.js_async("""
            const html = await (await fetch('/index.html')).text();
            const path = html.match(/["'](\\/[^"']+\\.wasm)["']/)[1];
            const response = await fetch(path);
            const type = response.headers.get('Content-Type');
            await WebAssembly.compileStreaming(fetch(path));
            return {path, type, status: response.status};
        """)
        self.assertEqual(result["status"], 200)
        self.assertEqual(result["type"], "application/wasm")

    def test_content_types_and_missing_assets(self):
        result = self.app.js_async("""
            const index = await fetch('/index.html');
            const missing = await fetch('/no-such-file.js');
            return {index: index.headers.get('Content-Type'), missing: missing.status, body: await missing.text()};
        """)
        self.assertEqual(result["index"], "text/html")
        self.assertEqual(result["missing"], 404)
        self.assertEqual(result["body"], "not found")
        self.assertIn("Page asset not found: /no-such-file.js", self.app.output()[1])

    def test_invoke_round_trips(self):
        app = self.app
        self.assertIs(app.invoke("check_unsaved_changes"), False)
        self.assertIsNone(app.invoke("update_fea_content", {"content": "feature liga {\n} liga;\n"}))
        # The question goes by the text the editor holds, which the page hands over when asked.
        self.assertIs(app.invoke("check_unsaved_changes"), False)
        set_editor_text(app, "feature liga {\n} liga;\n")
        self.assertIs(app.invoke("check_unsaved_changes"), True)
        self.assertIsNone(app.invoke("set_fea_modified", {"modified": False}))
        self.assertIs(app.invoke("check_unsaved_changes"), False)
        # Extra keys are ignored; a missing argument object is an empty one.
        self.assertIsNone(app.invoke("set_fea_modified", {"modified": True, "featureTree": {}}))
        self.assertIs(app.js_async("return await window.__ZARVEL__.core.invoke('check_unsaved_changes');"), True)

    def test_command_errors_reject_with_their_text(self):
        cases = [
            ("update_fea_content", {},
             "invalid args `content` for command `update_fea_content`: command update_fea_content missing required key content"),
            ("update_fea_content", {"content": 5},
             "invalid args `content` for command `update_fea_content`: invalid type: integer `5`, expected a string"),
            ("set_fea_modified", {"modified": "x"},
             "invalid args `modified` for command `set_fea_modified`: invalid type: string \"x\", expected a boolean"),
            ("set_fea_modified", {"modified": None},
             "invalid args `modified` for command `set_fea_modified`: invalid type: null, expected a boolean"),
        ]
        for command, args, text in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(rejection(self.app, command, args), text)
        bytes_error = self.app.js_async("""
            try { await window.__ZARVEL__.core.invoke('update_fea_content', new Uint8Array([1, 2, 3])); }
            catch (e) { return e; }
        """)
        self.assertEqual(bytes_error, "invalid args `content` for command `update_fea_content`: command update_fea_content "
                                      "expected a value for key content but the IPC call used a bytes payload")
        self.assertIs(self.app.invoke("check_unsaved_changes"), False)

    def test_refused_commands_change_nothing(self):
        set_editor_text(self.app, "x")
        for command in ["save_and_reload", "exit_app", "plugin:fs|read_text_file", "plugin:shell|execute",
                        "plugin:opener|open_url", "no_such_command", "Save_ufo"]:
            with self.subTest(command=command):
                self.assertRegex(rejection(self.app, command), re.escape(command) + " not allowed")
        self.assertIs(self.app.invoke("check_unsaved_changes"), True)  # exit_app did not run

    def test_requests_without_the_bridge_secret_are_refused(self):
        # What a frame of another origin could post: the handler is reachable, the bridge's closure is not.
        reply = self.app.js_async("""
            const raw = await window.webkit.messageHandlers.zarvel.postMessage(
                JSON.stringify({cmd: 'update_fea_content', args: {content: 'forged'}}));
            return JSON.parse(raw);
        """)
        self.assertEqual(reply, {"ok": False, "error": "request refused: it does not come from the application's page"})
        self.assertIs(self.app.invoke("check_unsaved_changes"), False)

    def test_dialog_is_shown_natively_and_answers_the_page(self):
        app = self.app
        app.js("window.__answer = 'pending';"
               "window.__ZARVEL__.core.invoke('plugin:dialog|ask', {title: 'Fixture Question', message: 'Proceed?', kind: 'warning'})"
               ".then(v => window.__answer = v, e => window.__answer = 'error: ' + e); return null;")
        self.assertTrue(app.xdotool("search", "--sync", "--onlyvisible", "--name", "Fixture Question"))
        app.screenshot("dialog-ask.png")
        self.assertEqual(app.js("return window.__answer"), "pending")  # the page is not blocked while it waits
        self.assertIs(app.invoke("check_unsaved_changes"), False)  # nor is the native side
        app.answer_message_dialog("no")
        self.assertIs(app.js_async("while (window.__answer === 'pending') await new Promise(r => setTimeout(r, 50));"
                                   "return window.__answer;"), False)
        app.js("window.__ZARVEL__.core.invoke('plugin:dialog|ask', {title: 'Fixture Question', message: 'Again?'})"
               ".then(v => window.__answer = v); window.__answer = 'pending'; return null;")
        app.answer_message_dialog("yes")
        self.assertIs(app.js_async("while (window.__answer === 'pending') await new Promise(r => setTimeout(r, 50));"
                                   "return window.__answer;"), True)

    def test_page_confirm_uses_a_native_dialog(self):
        app = self.app
        app.js("setTimeout(() => { window.__confirmed = confirm('Keep going?'); }, 0); window.__confirmed = 'pending'; return null;")
        app.answer_message_dialog("ok")
        self.assertIs(app.js_async("while (window.__confirmed === 'pending') await new Promise(r => setTimeout(r, 50));"
                                   "return window.__confirmed;"), True)

    def test_events_both_ways(self):
        app = self.app
        app.listen("compile-preview-completed")
        app.listen("font-loaded")
        app.emit("compile-preview-completed", "Compilation Error: \"No UFO\"")
        app.emit("compile-preview-completed", {"features": [], "fontBytes": [0, 1]})
        got = app.wait_for_event("compile-preview-completed", count=2)
        self.assertEqual(got, ["Compilation Error: \"No UFO\"", {"features": [], "fontBytes": [0, 1]}])
        self.assertEqual(app.events("font-loaded"), [])  # delivered by name only
        detached = app.js_async("""
            let calls = 0;
            const stop = await window.__ZARVEL__.event.listen('compile-preview-requested', () => calls++);
            await window.__ZARVEL__.event.emit('compile-preview-requested');
            await new Promise(r => setTimeout(r, 200));
            await stop();
            await window.__ZARVEL__.event.emit('compile-preview-requested');
            await new Promise(r => setTimeout(r, 200));
            return calls;
        """)
        self.assertEqual(detached, 1)

    def test_rapid_content_updates_all_answer(self):
        answers = self.app.js_async("""
            const calls = [];
            for (let i = 0; i < 300; i++) calls.push(window.__ZARVEL__.core.invoke('update_fea_content', {content: 'v' + i}));
            return (await Promise.all(calls)).filter(v => v !== null).length;
        """)
        self.assertEqual(answers, 0)


class ContentOrder(unittest.TestCase):
    def test_the_last_text_sent_is_the_one_saved(self):
        work = tempfile.mkdtemp(prefix="zarvel-order-")
        try:
            ufo = os.path.join(work, "Order.ufo")
            shutil.copytree(SAMPLE_UFO, ufo)
            # The fixture page has no editor to hand over its text: the save writes the pushed text.
            with App(binary=FIXTURE) as app:
                app.listen("font-loaded")
                app.key("ctrl+o")
                app.answer_file_dialog(ufo)
                app.wait_for_event("font-loaded")
                # Texts of falling length, sent without waiting: a stale one applied late would be longer.
                app.js_async("""
                    const calls = [];
                    for (let i = 400; i >= 0; i--) {
                      calls.push(window.__ZARVEL__.core.invoke('update_fea_content',
                          {content: '# edit ' + i + ' ' + 'x'.repeat(i * 40) + '\\n'}));
                    }
                    await Promise.all(calls);
                """)
                app.invoke("save_ufo")
            with open(os.path.join(ufo, "features.fea"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "# edit 0 \n")
        finally:
            shutil.rmtree(work, ignore_errors=True)


def child_environments(pid):
    """The environments of the processes started by `pid` (the web engine's helpers)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            if ppid == pid:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    found.append(dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item))
        except (OSError, IndexError, ValueError):
            continue
    return found


class Environment(unittest.TestCase):
    def test_start_up_values_replace_inherited_ones(self):
        inherited = {"GDK_BACKEND": "wayland", "WEBKIT_DISABLE_COMPOSITING_MODE": "0", "WEBKIT_DISABLE_DMABUF_RENDERER": "0"}
        with App(env=inherited) as app:  # GDK_BACKEND=wayland alone would fail to open the display
            children = wait_until(lambda: child_environments(app.proc.pid), what="the web engine's processes")
            for env in children:
                self.assertEqual(env.get(b"GDK_BACKEND"), b"x11")
                self.assertEqual(env.get(b"WEBKIT_DISABLE_COMPOSITING_MODE"), b"1")
                self.assertEqual(env.get(b"WEBKIT_DISABLE_DMABUF_RENDERER"), b"1")


def descendants(pid):
    """`pid` and every process started below it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
    found = {pid}
    while True:
        more = {child for child, parent in parents.items() if parent in found} - found
        if not more:
            return found
        found |= more


def listening_ports(pids):
    """The TCP ports on which any of `pids` listens."""
    ports = {}
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                next(f)
                for line in f:
                    fields = line.split()
                    if fields[3] == "0A":  # listening
                        ports[f"socket:[{fields[9]}]"] = int(fields[1].rsplit(":", 1)[1], 16)
        except OSError:
            continue
    found = set()
    for pid in pids:
        try:
            fds = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for fd in fds:
            try:
                found.add(ports[os.readlink(f"/proc/{pid}/fd/{fd}")])
            except (OSError, KeyError):
                continue
    return found


def command_names(pids):
    names = set()
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as f:
                names.add(f.read().strip())
        except OSError:
            continue
    return names


class Inspector(unittest.TestCase):
    def test_a_normal_start_opens_no_inspector_server(self):
        # Under test (ZARVEL_E2E=1) the same start listens on the address: that is how the check
        # would see a server opened. The web engine opens it before it starts the page's process.
        for variable in ("WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"):
            for name, extra in (("tests", {"ZARVEL_E2E": "1"}), ("normal", {})):
                with self.subTest(variable=variable, start=name):
                    port = free_port()
                    ports, leaked = self.start_and_look(dict(extra, **{variable: f"127.0.0.1:{port}"}))
                    if extra:
                        self.assertIn(port, ports)
                    else:
                        self.assertEqual(ports, set())
                        self.assertEqual(leaked, [])

    def start_and_look(self, extra):
        """Starts the program with `extra` in its environment; answers the ports it listens on once
        the page runs, and the inspector variables its helper processes got."""
        xvfb = Xvfb()
        self.addCleanup(xvfb.stop)
        env = dict(os.environ, DISPLAY=xvfb.display, GSETTINGS_BACKEND="memory")
        for name in ("ZARVEL_E2E", "WAYLAND_DISPLAY", "WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"):
            env.pop(name, None)
        env.update(extra)
        proc = subprocess.Popen([os.environ.get("ZARVEL_BIN", "build/bin/zarvel")], env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", "ZARVEL"],
                env=dict(os.environ, DISPLAY=xvfb.display), capture_output=True).stdout.strip(),
                timeout=30, what="the window")
            wait_until(lambda: "WebKitWebProces" in command_names(descendants(proc.pid)), timeout=30,
                       what="the page's process")
            ports = listening_ports(descendants(proc.pid))
            leaked = [key for env in child_environments(proc.pid) for key in env if key.startswith(b"WEBKIT_INSPECTOR")]
            self.assertIsNone(proc.poll())
            return ports, leaked
        finally:
            proc.terminate()
            proc.wait(30)
            proc.stdin.close()


class Exits(unittest.TestCase):
    def test_closing_the_window_ends_with_code_0(self):
        with App() as app:
            app.close_window()
            self.assertEqual(app.wait_exit(), 0)

    def test_exit_app_keeps_running_with_unsaved_changes_and_exits_0_without(self):
        with App(binary=FIXTURE) as app:
            self.assertEqual(app.js("return document.body.dataset.answer || null") or
                             app.js_async("await new Promise(r => setTimeout(r, 300)); return document.body.dataset.answer;"),
                             "42")
            app.invoke("update_fea_content", {"content": "x"})
            self.assertIs(app.invoke("exit_app"), True)
            self.assertIsNone(app.proc.poll())
            self.assertTrue(app.window_id())
            app.invoke("set_fea_modified", {"modified": False})
            try:
                app.js("window.__ZARVEL__.core.invoke('exit_app').catch(() => {}); return null;")
            except RuntimeError:
                pass  # the program may be gone before the driver answers
            self.assertEqual(app.wait_exit(), 0)

    def test_start_up_failures_give_a_message_and_code_101(self):
        no_display = dict(os.environ)
        no_display.pop("DISPLAY", None)
        no_display.pop("WAYLAND_DISPLAY", None)
        cases = [
            ("no display", [os.environ.get("ZARVEL_BIN", "build/bin/zarvel")], no_display, "cannot open the display"),
            ("context fails", [FIXTURE], dict(os.environ, ZARVEL_FIXTURE_BROKEN_CONTEXT="1", DISPLAY=":0"),
             "Failed to build the generated application context: the fixture context was asked to fail"),
        ]
        for name, argv, env, message in cases:
            with self.subTest(name):
                done = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=30)
                self.assertEqual(done.returncode, 101)
                self.assertIn(message, done.stderr)


if __name__ == "__main__":
    unittest.main()
