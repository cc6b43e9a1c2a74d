"""End-to-end harness: the real zarvel binary in a real window under Xvfb, driven by WebKitWebDriver.

Typical use in a test file:

    from harness import App
    with App() as app:                      # Xvfb + zarvel + WebKitWebDriver session
        app.invoke("check_unsaved_changes")  # -> False; raises InvokeError on a rejection
        app.listen("font-loaded")           # start recording an event in the page
        app.events("font-loaded")           # payloads recorded so far
        app.key("ctrl+s")                   # xdotool key press into the window
        app.screenshot("after-save.png")    # whole screen of the Xvfb display
    app.returncode, app.stdout, app.stderr  # after the program has ended

The binary comes from ZARVEL_BIN (CTest sets it). Automation is enabled only because we start
the program with ZARVEL_E2E=1 and WEBKIT_INSPECTOR_SERVER; WebKitWebDriver attaches through
--target. Screenshots go to ZARVEL_E2E_ARTIFACTS (default: a temporary folder).

Nothing outlives the test: every process it starts carries a token in its environment, and a
reaper started with the first App ends whatever still carries it once the test's process is gone,
even when CTest's timeout killed it (leftover_reaper.py). Every wait stretches while the machine
is loaded (load_factor()).
"""
import json
import os
import random
import secrets
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

WEBDRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
HERE = os.path.dirname(os.path.abspath(__file__))
RUN_VARIABLE = "ZARVEL_E2E_RUN"
# Waits stretch with the load up to this many times their length, so a broken wait still ends.
MAX_LOAD_FACTOR = 8.0

_reaper_pipe = None


def start_reaper():
    """Marks everything this process starts from now on with a token of its own, and starts the
    reaper that ends every process carrying it once this process has ended. Idempotent."""
    global _reaper_pipe
    if _reaper_pipe is not None:
        return os.environ[RUN_VARIABLE]
    token = secrets.token_hex(8)
    read_fd, write_fd = os.pipe()  # both ends close on exec: no child but the reaper holds one
    env = {k: v for k, v in os.environ.items() if k != RUN_VARIABLE}
    reaper = [sys.executable, os.path.join(HERE, "leftover_reaper.py"), token]
    pid = os.posix_spawn(sys.executable, reaper, env, setsid=True, file_actions=[
        (os.POSIX_SPAWN_DUP2, read_fd, 0),
        # not CTest's output pipes: it would wait for the reaper to end
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_DUP2, 1, 2)])
    os.waitpid(pid, 0)  # the reaper's first process only forks the reaper itself
    os.close(read_fd)
    _reaper_pipe = write_fd  # kept open for this process's whole life
    os.environ[RUN_VARIABLE] = token
    return token


def run_processes(token=None):
    """{pid: command name} of the running processes that carry a run's token (by default this
    process's own run's) in their environment."""
    token = token or os.environ.get(RUN_VARIABLE)
    if not token:
        return {}
    marker = f"{RUN_VARIABLE}={token}".encode()
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/comm") as f:
                found[int(pid)] = f.read().strip()
        except OSError:  # ended meanwhile, or not ours to read
            continue
    return found


def load_factor():
    """How many times slower than on an idle machine things are likely to run now: the load per
    core over the last minute, from 1 up to MAX_LOAD_FACTOR."""
    try:
        load = os.getloadavg()[0] / (os.cpu_count() or 1)
    except OSError:
        return 1.0
    return min(max(load, 1.0), MAX_LOAD_FACTOR)


def settle(seconds):
    """Sleeps for a pause that a busy machine needs longer."""
    time.sleep(seconds * load_factor())


def _ephemeral_ports():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(n) for n in f.read().split())
        return low, high
    except (OSError, ValueError):
        return 32768, 60999


def free_port():
    """A port nothing holds now, picked at random outside the range the system hands to outgoing
    connections: a port from that range, once let go, can be taken by any client socket (of a
    test running beside this one, say) before our server binds it."""
    low, high = _ephemeral_ports()
    first, last = (10000, low - 1) if low > 11000 else (high + 1, 65535)
    while True:
        port = random.randint(first, last)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port


def listens_on(pid, port):
    """Whether process `pid` holds the socket listening on `port`, so a server of another test
    that happens to listen there is not taken for it."""
    inodes = set()
    try:
        with open("/proc/net/tcp") as f:
            next(f)
            for line in f:
                fields = line.split()
                if fields[3] == "0A" and int(fields[1].split(":")[1], 16) == port:  # 0A: listening
                    inodes.add(f"socket:[{fields[9]}]")
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") in inodes:
                    return True
            except OSError:
                continue
    except OSError:
        return False
    return False


def wait_until(predicate, timeout=15.0, interval=0.05, what="condition"):
    """Calls `predicate` until it answers something true, and answers that. `timeout` is in
    seconds of an idle machine: time spent while the machine is loaded counts for less
    (load_factor()), so the wait stretches with the load."""
    spent = 0.0
    last = time.monotonic()
    while True:
        value = predicate()
        if value:
            return value
        now = time.monotonic()
        spent += (now - last) / load_factor()
        last = now
        if spent >= timeout:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(interval)


# WebDriver hands a Uint8Array over as an object of numbered members; tests read bytes as lists.
PLAIN_BYTES = """
const plainBytes = (v) => {
  if (ArrayBuffer.isView(v)) return Array.from(new Uint8Array(v.buffer, v.byteOffset, v.byteLength));
  if (v === null || typeof v !== 'object') return v;
  if (Array.isArray(v)) return v.map(plainBytes);
  return Object.fromEntries(Object.entries(v).map(([k, m]) => [k, plainBytes(m)]));
};
"""


def _end(proc, grace):
    """Terminates `proc` unless it has ended; kills it after `grace` seconds of an idle machine."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace * load_factor())
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class InvokeError(Exception):
    """A command's promise was rejected; .value is the rejection value."""

    def __init__(self, value):
        super().__init__(repr(value))
        self.value = value


class Xvfb:
    def __init__(self, width=1600, height=1000):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        _end(self.proc, 5)


class WebDriverError(RuntimeError):
    """A command the driver answered with an error; `code` is its W3C error code."""

    def __init__(self, message, code):
        super().__init__(message)
        self.code = code


class WebDriver:
    """A tiny W3C WebDriver client over urllib."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=60):
        timeout *= load_factor()
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                answer = json.loads(resp.read() or b"{}")
        except urllib.error.HTTPError as e:
            answer = json.loads(e.read() or b"{}")
            value = answer.get("value")
            code = value.get("error") if isinstance(value, dict) else None
            raise WebDriverError(f"WebDriver {method} {path}: {value}", code) from None
        return answer.get("value")

    def start_session(self):
        value = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {}}})
        self.session = value["sessionId"]

    def end_session(self):
        if self.session:
            try:
                self.request("DELETE", f"/session/{self.session}", timeout=10)
            except Exception:
                pass
            self.session = None

    def execute(self, script, *args):
        return self.request("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """`script` ends by calling arguments[arguments.length - 1] with its result."""
        return self.request("POST", f"/session/{self.session}/execute/async", {"script": script, "args": list(args)})

    def url(self):
        return self.request("GET", f"/session/{self.session}/url")


class App:
    """The program under test with everything it needs. Use as a context manager."""

    def __init__(self, binary=None, env=None, artifacts=None, bridge=True):
        self.bridge = bridge  # False for programs without the bridge (benchmark baseline)
        self.binary = os.path.abspath(binary or os.environ.get("ZARVEL_BIN") or "build/bin/zarvel")
        self.extra_env = env or {}
        self.artifacts = artifacts or os.environ.get("ZARVEL_E2E_ARTIFACTS") or tempfile.mkdtemp(prefix="zarvel-e2e-")
        os.makedirs(self.artifacts, exist_ok=True)
        self.returncode = None
        self.stdout = ""
        self.stderr = ""

    # --- life cycle ---
    def __enter__(self):
        start_reaper()
        self.xvfb = self.proc = self.driver = self.driver_proc = None
        try:
            return self._start()
        except BaseException:
            self._stop()
            raise

    def _start(self):
        self.xvfb = Xvfb()
        self.workdir = tempfile.mkdtemp(prefix="zarvel-run-")
        self._out = open(os.path.join(self.workdir, "stdout"), "w+b")
        self._err = open(os.path.join(self.workdir, "stderr"), "w+b")
        # GSETTINGS_BACKEND: dialogs save their settings in memory (no D-Bus session under test).
        env = dict(os.environ, DISPLAY=self.xvfb.display, ZARVEL_E2E="1", GSETTINGS_BACKEND="memory",
                   **self.extra_env)
        env.pop("WAYLAND_DISPLAY", None)
        # A port can still be taken between choosing and binding it: then start again on another.
        for _ in range(5):
            if self._start_program(env):
                break
        else:
            raise RuntimeError("zarvel could not listen for the inspector on any port tried")
        for _ in range(5):
            driver_port = free_port()
            self.driver_proc = subprocess.Popen([WEBDRIVER, f"--port={driver_port}",
                                                 f"--target=127.0.0.1:{self.inspector}"],
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: listens_on(self.driver_proc.pid, driver_port) or self.driver_proc.poll() is not None,
                       what="WebKitWebDriver")
            if self.driver_proc.poll() is None:
                break
        else:
            raise RuntimeError("WebKitWebDriver could not listen on any port tried")
        self.driver = WebDriver(driver_port)
        self.driver.start_session()
        self.wait_for_bridge()
        return self

    def _start_program(self, env):
        """Starts the program with its inspector on a free port; False, with the program ended,
        when that port was taken before the program could listen on it."""
        self.inspector = free_port()
        env = dict(env, WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{self.inspector}")
        for f in (self._out, self._err):
            f.seek(0)
            f.truncate()
        self.started_at = time.monotonic()
        self.started_wall = time.time()  # for comparing with the page's clock
        # Standard input is a pipe that stays open and empty: anything the program lets read it
        # waits forever, as it would in a terminal.
        self.proc = subprocess.Popen([self.binary], env=env, stdin=subprocess.PIPE, stdout=self._out,
                                     stderr=self._err, cwd=self.workdir)
        refused = "Failed to start remote inspector server"
        wait_until(lambda: listens_on(self.proc.pid, self.inspector) or self.proc.poll() is not None
                   or refused in self.output()[1], what="the inspector server")
        if self.proc.poll() is not None:
            self._collect()
            raise RuntimeError(f"zarvel ended at start with {self.proc.returncode}: {self.stderr}")
        if listens_on(self.proc.pid, self.inspector):
            return True
        self.proc.kill()
        self.proc.wait()
        self.proc.stdin.close()
        return False

    def __exit__(self, *exc):
        self._stop()
        return False

    def _stop(self):
        """Ends whatever of the run has started, in the reverse order."""
        if self.driver is not None:
            self.driver.end_session()
        if self.driver_proc is not None:
            _end(self.driver_proc, 5)
        if self.proc is not None:
            _end(self.proc, 10)
            self._collect()
            self.proc.stdin.close()
        if hasattr(self, "_out"):
            self._out.close()
            self._err.close()
        if self.xvfb is not None:
            self.xvfb.stop()
        if hasattr(self, "workdir"):
            shutil.rmtree(self.workdir, ignore_errors=True)

    def wait_exit(self, timeout=10):
        """Waits for the program to end by itself; answers its exit code."""
        self.proc.wait(timeout * load_factor())
        self._collect()
        return self.returncode

    def _collect(self):
        self.returncode = self.proc.returncode
        for f, attr in ((self._out, "stdout"), (self._err, "stderr")):
            f.flush()
            f.seek(0)
            setattr(self, attr, f.read().decode("utf-8", "replace"))

    def output(self):
        """stdout and stderr so far, while the program runs."""
        self._collect()
        return self.stdout, self.stderr

    # --- page ---
    def wait_for_bridge(self, timeout=15):
        check = "!!window.__ZARVEL__" if self.bridge else "true"
        wait_until(lambda: self.driver.execute("return document.readyState === 'complete' && " + check),
                   timeout=timeout, what="the page and its bridge")

    def js(self, script, *args):
        return self.driver.execute(script, *args)

    def js_while_replaced(self, script, *args):
        """Like js(), but None while the page is being replaced (a reload or navigation): a
        script caught by the old page's unload has no frame to answer from."""
        try:
            return self.driver.execute(script, *args)
        except WebDriverError as e:
            if e.code == "no such frame":
                return None
            raise

    def js_async(self, body, *args):
        """`body` is an async function body; its return value is answered (byte arrays as lists),
        a throw raises."""
        script = ("const done = arguments[arguments.length - 1];" + PLAIN_BYTES +
                  "(async (...args) => {" + body + "})(...Array.from(arguments).slice(0, -1))"
                  ".then(v => done({ok: true, value: v === undefined ? null : plainBytes(v)}),"
                  "      e => done({ok: false, error: e instanceof Error ? String(e) : e}));")
        answer = self.driver.execute_async(script, *args)
        if not answer["ok"]:
            raise InvokeError(answer["error"])
        return answer["value"]

    def invoke(self, command, args=None):
        """Calls a command through the bridge; answers its value or raises InvokeError."""
        return self.js_async("return await window.__ZARVEL__.core.invoke(args[0], args[1]);", command,
                             {} if args is None else args)

    def listen(self, event):
        """Starts recording the payloads of `event` in the page (see events())."""
        self.js_async("""
            window.__zarvelRecorded = window.__zarvelRecorded || {};
            window.__zarvelRecorded[args[0]] = window.__zarvelRecorded[args[0]] || [];
            await window.__ZARVEL__.event.listen(args[0], (e) => window.__zarvelRecorded[args[0]].push(e.payload));
        """, event)

    def events(self, event):
        return self.js(PLAIN_BYTES + "return plainBytes((window.__zarvelRecorded || {})[arguments[0]] || []);", event)

    def wait_for_event(self, event, count=1, timeout=10):
        return wait_until(lambda: len(self.events(event)) >= count and self.events(event), timeout=timeout,
                          what=f"{count} {event} event(s)")

    def emit(self, event, payload=None):
        return self.js_async("return await window.__ZARVEL__.event.emit(args[0], args[1]);", event, payload)

    # --- desktop ---
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.xvfb.display),
                              capture_output=True, text=True, check=False).stdout.strip()

    def window_id(self):
        return wait_until(lambda: self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "ZARVEL").split("\n")[0],
                          what="the window")

    def window_geometry(self):
        """(width, height) of the window."""
        out = self.xdotool("getwindowgeometry", "--shell", self.window_id())
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def key(self, keys):
        """Sends a key chord such as "ctrl+s" to the window."""
        # Real (XTEST) key events into the focused window; GTK ignores synthetic ones.
        self.xdotool("windowfocus", "--sync", self.window_id())
        self.xdotool("key", "--clearmodifiers", keys)

    def close_window(self):
        """Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does."""
        helper = os.environ.get("ZARVEL_WM_CLOSE") or "build/zarvel-desktop/tests/e2e/zarvel_wm_close"
        subprocess.run([helper, self.window_id()], env=dict(os.environ, DISPLAY=self.xvfb.display), check=True)

    def dialog_window(self, timeout=20):
        """The X window of a dialog the program shows on top of its main window."""
        own = self.window_id()

        def find():
            windows = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", ".").split()
            return next((w for w in windows if w != own), None)

        return wait_until(find, timeout=timeout, what="a dialog")

    def dialog_open(self, window=None):
        """Whether a dialog is open; with `window`, whether that one still is."""
        own = self.window_id()
        windows = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", ".").split()
        if window is not None:
            return window in windows
        return any(w != own for w in windows)

    def answer_file_dialog(self, path, timeout=20):
        """Types `path` into the open file or folder dialog and accepts it."""
        dialog = self.dialog_window(timeout)
        self.xdotool("windowfocus", "--sync", dialog)
        settle(0.5)  # the dialog's widgets take focus after mapping
        self.xdotool("key", "--clearmodifiers", "ctrl+l")
        settle(0.2)
        self.xdotool("type", "--delay", "5", path)
        settle(0.5)
        self.xdotool("key", "Delete")  # drops an inline completion the entry may have added
        for _ in range(3):
            self.xdotool("key", "Return")
            try:
                # Only this dialog: the one that follows it (an error, say) must not get the next Return.
                wait_until(lambda: not self.dialog_open(dialog), timeout=3, what="the file dialog to close")
                return
            except TimeoutError:
                continue
        raise TimeoutError("the file dialog did not accept " + path)

    def answer_message_dialog(self, button, timeout=20):
        """Answers the open message dialog: button "yes", "no", "ok", or "dismiss" (Escape: closed
        without a button)."""
        keys = {"yes": "alt+y", "no": "alt+n", "ok": "Return", "dismiss": "Escape"}[button]
        dialog = self.dialog_window(timeout)
        self.xdotool("windowfocus", "--sync", dialog)
        settle(0.3)
        self.xdotool("key", keys)
        # Only this dialog: one that the answer opens (a file dialog, say) may already be there.
        wait_until(lambda: not self.dialog_open(dialog), timeout=5, what="the dialog to close")

    def screenshot(self, name):
        path = os.path.join(self.artifacts, name)
        subprocess.run(["import", "-window", "root", path], env=dict(os.environ, DISPLAY=self.xvfb.display),
                       capture_output=True, check=True)
        return path
