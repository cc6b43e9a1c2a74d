"""Ends what an end-to-end test started once the test's process is gone, however it ended.

Usage: leftover_reaper.py TOKEN, with standard input the read end of a pipe whose only writer is
the test's process. The harness puts ZARVEL_E2E_RUN=TOKEN into the environment of everything the
test starts, and every process those start inherits it (the program's web processes, the
compiler, Xvfb, WebKitWebDriver). When the pipe reaches end of file, the test has ended, also by
SIGKILL from CTest's timeout, which no handler in the test sees: then every process still
carrying the token is asked to end (SIGTERM), and killed if it has not after a grace period.

Runs in a session of its own and is no child of the test (it forks once and its parent ends at
once), so neither a kill of the test's process group nor CTest's kill of the test's process tree
reaches it.
"""
import os
import signal
import sys
import time

from harness import run_processes


def signal_all(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except OSError:
            pass


def reap(token, grace=5.0, give_up=60.0):
    start = time.monotonic()
    pids = run_processes(token)
    signal_all(pids, signal.SIGTERM)
    while pids and time.monotonic() - start < give_up:
        time.sleep(0.1)
        pids = run_processes(token)
        if time.monotonic() - start >= grace:
            signal_all(pids, signal.SIGKILL)


def main():
    token = sys.argv[1]
    if os.fork() > 0:
        os._exit(0)
    # Ignore what reaches the test's terminal group (Ctrl+C, hang-up): the job is to outlive it.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    while os.read(0, 4096):
        pass
    reap(token)


if __name__ == "__main__":
    main()
