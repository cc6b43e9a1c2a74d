"""A test that ends, however it ends (CTest's timeout, a kill, a failed start), leaves none of the
processes it started: the program, its web processes and compiler, Xvfb, WebKitWebDriver."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

from harness import HERE, run_processes, wait_until

SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")
# The victims live in a temporary folder and import the harness from here.
VICTIM_ENV = dict(os.environ, PYTHONPATH=HERE)

# Opens the sample and starts a compile that never ends by itself; then writes its run's token,
# waits until the test has seen its processes, says "ready" and waits to be killed.
RUNNING = """
import os, sys, time
from harness import App, run_processes, wait_until
token_file, program, ufo = sys.argv[1:4]
with App(binary=program) as app:
    app.key("ctrl+o")
    app.answer_file_dialog(ufo)
    app.key("ctrl+p")
    wait_until(lambda: "sleep" in run_processes().values(), timeout=60, what="the compiler")
    with open(token_file + ".part", "w") as f:
        f.write(os.environ["ZARVEL_E2E_RUN"])
    os.rename(token_file + ".part", token_file)
    wait_until(lambda: os.path.exists(token_file + ".seen"), timeout=600, what="the test")
    print("ready", flush=True)
    time.sleep(3600)
"""

# A program that starts a child and ends at once: the harness fails to start it, and the child
# is orphaned.
FAILING_START = """
import sys
from harness import App, start_reaper
with open(sys.argv[1], "w") as f:
    f.write(start_reaper())
with App(binary=sys.argv[2]):
    pass
"""


def alive(pid, name):
    """Whether `pid` still runs the command `name` (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z" and stat[stat.index("(") + 1:stat.rindex(")")] == name


class Leftovers(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-leftovers-")
        self.token_file = os.path.join(self.work, "token")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)
        # The program beside a compiler that runs until it is killed.
        self.program = os.path.join(self.work, "zarvel")
        shutil.copy2(os.environ.get("ZARVEL_BIN") or "../../../build/bin/zarvel", self.program)
        self.write_script("fontc", "#!/bin/sh\nexec sleep 3600\n")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def write_script(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
        return path

    def victim(self, code):
        return self.write_script("victim.py", code)

    def token(self):
        wait_until(lambda: os.path.exists(self.token_file), timeout=180, what="the test to be running")
        with open(self.token_file) as f:
            return f.read()

    def seen(self):
        open(self.token_file + ".seen", "w").close()

    def assert_all_end(self, token, started):
        """Waits for every process of the run to end: those that carry its token, and those seen
        while it ran (`started`, pid to name)."""
        wait_until(lambda: not run_processes(token) and not any(alive(p, n) for p, n in started.items()),
                   timeout=60, what=f"the run's processes to end: {run_processes(token)}")

    def running_processes(self, token):
        started = run_processes(token)
        names = set(started.values())
        for name in ("zarvel", "Xvfb", "WebKitWebDriver", "sleep"):  # sleep: the compiler
            self.assertIn(name, names)
        self.assertTrue(any(n.startswith("WebKit") and n != "WebKitWebDriver" for n in names), names)
        return started

    def test_a_killed_test_leaves_nothing(self):
        for how in ("SIGKILL of the test's process alone", "CTest's timeout"):
            with self.subTest(how):
                for leftover in (self.token_file, self.token_file + ".seen"):
                    if os.path.exists(leftover):
                        os.remove(leftover)
                script = self.victim(RUNNING)
                args = [self.token_file, self.program, self.ufo]
                if how == "CTest's timeout":
                    project = os.path.join(self.work, "ctest-project")
                    os.makedirs(project, exist_ok=True)
                    with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
                        f.write(ctest_project(script, args))
                    build = os.path.join(project, "build")
                    subprocess.run(["cmake", "-S", project, "-B", build], check=True, capture_output=True)
                    runner = subprocess.Popen(["ctest", "--test-dir", build, "--output-on-failure"],
                                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                    token = self.token()
                    started = self.running_processes(token)
                    self.seen()
                    output = runner.communicate()[0]
                    self.assertIn("Timeout", output)
                else:
                    runner = subprocess.Popen([sys.executable, script, *args], env=VICTIM_ENV)
                    token = self.token()
                    started = self.running_processes(token)
                    self.seen()
                    runner.send_signal(signal.SIGKILL)
                    runner.wait()
                self.assert_all_end(token, started)

    def test_a_program_that_fails_to_start_leaves_nothing(self):
        failing = self.write_script("failing", "#!/bin/sh\nsleep 3600 &\nexit 3\n")
        run = subprocess.run([sys.executable, self.victim(FAILING_START), self.token_file, failing],
                             env=VICTIM_ENV, capture_output=True, text=True)
        self.assertIn("zarvel ended at start with 3", run.stderr)
        self.assert_all_end(self.token(), {})


def ctest_project(script, args):
    """A CTest project whose one test is `script`, ended by CTest's timeout a second after it
    says "ready"."""
    command = " ".join(f'"{a}"' for a in [sys.executable, script, *args])
    return textwrap.dedent(f"""\
        cmake_minimum_required(VERSION 3.25)
        project(victim NONE)
        enable_testing()
        add_test(NAME victim COMMAND {command})
        set_tests_properties(victim PROPERTIES TIMEOUT 3600 TIMEOUT_AFTER_MATCH "1;^ready"
          ENVIRONMENT "PYTHONPATH={HERE}")
        """)


if __name__ == "__main__":
    unittest.main()
