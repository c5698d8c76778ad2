"""Ctrl-C during a long Model.rv or Model.td: the call ends within about a second with
KeyboardInterrupt, its threads stopped, nothing returned; a subprocess gets the SIGINT."""
import os
import select
import signal
import subprocess
import sys
import time

import pytest

from conftest import EXAMPLES

WNA = os.path.join(EXAMPLES, "wna.params")

CHILD = r"""
import os, sys, time
import numpy as np
import tremo

def tasks():
    return len(os.listdir("/proc/self/task"))

model = tremo.Model.read(sys.argv[1], td=sys.argv[2] == "td")
before = tasks()
print("ready", flush=True)
try:
    if sys.argv[2] == "td":
        model.td(magnitudes=7.0, distances=20.0, periods=[0.1, 1.0], nsims=60000)
    else:
        model.rv(magnitudes=np.linspace(4.0, 8.0, 100), distances=np.geomspace(1.0, 200.0, 100),
                 periods=np.geomspace(0.01, 10.0, 200), threads=2)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", before, tasks(), flush=True)
"""


def read_line(proc, timeout):
    ready, _, _ = select.select([proc.stdout], [], [], timeout)
    return proc.stdout.readline().strip() if ready else None


@pytest.mark.parametrize("call", ["rv", "td"])
def test_ctrl_c_interrupts_within_a_second(core, call):
    if not os.path.isdir("/proc/self/task"):
        pytest.skip("needs /proc/self/task to count the threads")
    proc = subprocess.Popen([sys.executable, "-c", CHILD, WNA, call], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=os.environ)
    try:
        assert read_line(proc, 30) == "ready", proc.stderr.read()
        time.sleep(1.0)  # well into the call (it runs for tens of seconds)
        sent = time.monotonic()
        proc.send_signal(signal.SIGINT)
        line = read_line(proc, 10)
        took = time.monotonic() - sent
    finally:
        proc.kill()
        proc.wait()
    assert line is not None and line.startswith("interrupted"), (line, proc.stderr.read())
    _, before, after = line.split()
    assert after == before  # every thread of the call has ended
    assert took < 1.5, "KeyboardInterrupt %.2f s after Ctrl-C" % took
