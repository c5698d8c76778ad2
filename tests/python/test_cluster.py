"""client=: the grid in chunks on a dask.distributed cluster of two worker processes (on
loopback) gives the very values of the call without it, the values a case takes from the one
before it in loop order included."""
import os

import numpy as np
import pytest

import tremo
from conftest import EXAMPLES

pytest.importorskip("pandas")  # the tidy tables

WNA = os.path.join(EXAMPLES, "wna.params")

# The event-loop notice of the Debian tornado that distributed starts.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address="127.0.0.1:0")
    c = distributed.Client(cluster)
    yield c
    c.close()
    cluster.close()


def same_rows(a, b):
    assert a.dtype == b.dtype and a.tobytes() == b.tobytes()


def test_must_show_grid_on_a_cluster(core, client):
    model = tremo.Model.read(WNA)
    grid = dict(magnitudes=[6.0], distances=[20.0], periods=["PGA", "PGV", 1.0])
    serial = model.rv(**grid)
    assert model.rv(client=client, **grid).equals(serial)


@pytest.mark.parametrize("order, chunks", [("SKTMR", 7), ("SKMRT", 5), ("SKTRM", 64)])
def test_chunks_give_the_serial_values(core, client, monkeypatch, order, chunks):
    """osc_crrctn 3 with cases outside its table (failed estimates take the values of the case
    before them) and PGA, PGV rows (which take the oscillator factors of the case before)."""
    monkeypatch.chdir(EXAMPLES)
    model = tremo.Model.read("wna_osc3.params").replace(stress=80.0)
    grid = dict(magnitudes=[3.0, 5.0, 6.5, 7.9], distances=[20.0, 500.0, 60.0],
                periods=[0.2, "PGA", "PGV", 1.0, 3.0, 0.05], loop_order=order,
                layout="programs")
    serial = model.rv(threads=1, **grid)
    failed = serial["gmim_V76(useDK80eq2)(g)"] == np.float32(-9.99)
    assert failed.any()
    same_rows(model.rv(client=client, chunks=chunks, **grid), serial)
    tidy = dict(grid, layout="tidy")
    assert model.rv(client=client, chunks=chunks, **tidy).equals(model.rv(**tidy))


def test_td_on_a_cluster(core, client):
    model = tremo.Model.read(WNA, td=True)
    grid = dict(magnitudes=[5.5, 6.5], distances=[10.0, 40.0], periods=[0.3, 1.0], nsims=3,
                records=True)
    serial = model.td(**grid)
    remote = model.td(client=client, **grid)
    same_rows(remote.table, serial.table)
    assert remote.sd.tobytes() == serial.sd.tobytes()
    assert all(a.tobytes() == b.tobytes() for a, b in zip(remote.records, serial.records))
    assert remote.frame.equals(serial.frame)


def test_another_method_on_a_cluster(core, client):
    model = tremo.Model.read(WNA)
    grid = dict(magnitudes=[5.0, 7.0], distances=[10.0, 80.0], periods=["PGA", 0.1, "PGV", 2.0],
                peak_factor="toro-mcguire", integration="accurate", layout="programs")
    same_rows(model.rv(client=client, chunks=3, **grid), model.rv(**grid))


def test_fas_chunks_give_the_serial_values(core, client):
    """Spreading option 2 sets the reference distance to 1 km after the first line of a run, so
    a chunk started from the params file's state (r_ref 2 km) would differ in its first line."""
    model = tremo.Model.read(WNA).replace(i_gsprd_option=2, r_ref=2.0)
    grid = dict(magnitudes=[5.0, 7.0], distances=[10.0, 80.0], freqs=[0.0, 0.5, 5.0],
                layout="programs")
    serial = model.fas(**grid)
    fresh = model.fas(**dict(grid, magnitudes=[7.0]))
    assert fresh["fds(cm-s)"][0] != serial["fds(cm-s)"][6]  # the state a chunk must replay
    for chunks in (None, 5, 12):
        same_rows(model.fas(client=client, chunks=chunks, **grid), serial)
    tidy = dict(grid, layout="tidy", stress=[50.0, 100.0])
    assert model.fas(client=client, chunks=3, **tidy).equals(model.fas(**tidy))
