"""Type stubs of tremo._core, the extension of the package tremo: the model of a params file
(fields by their params-file names), its evaluations (attached by tremo.engine: rv, td, fas),
the errors of the programs' checks and the oscillator of the time-domain programs."""
from os import PathLike
from typing import Any, Callable, Dict, Literal, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
import pandas
from numpy.typing import ArrayLike, NDArray

from .columns import Table
from .engine import TdRun

__version__: str
banner_version: str

Number = Union[float, int, np.floating, np.integer]
Numbers = Union[Number, Sequence[Number], NDArray[Any]]
Period = Union[Number, Literal["PGA", "PGV"], str]
Periods = Union[Period, Sequence[Period], NDArray[Any]]
DepthTerm = Mapping[str, Number]
Layout = Literal["tidy", "programs"]

class TremoError(ValueError):
    """A stop of the programs' checks: str() is the stop as one sentence, console the text the
    programs write to the console for it."""

    console: str

class Model:
    """The seismological model of a params file (source, path, site, filters, RV and TD
    settings), read by the programs' reader; it never changes (replace() makes another)."""

    @staticmethod
    def read(path: Union[str, PathLike[str]], td: bool = False) -> "Model":
        """Reads a params file through the programs' reader (td=True: the window and timing
        lines too, and no Trms4osc files). A stop raises TremoError."""
    def replace(self, **changes: Any) -> "Model":
        """A new model with the fields changed (stress=s: one stress at every magnitude)."""
    def with_(self, **changes: Any) -> "Model":
        """The same as replace()."""
    def to_dict(self) -> Dict[str, Any]:
        """Every field by name."""
    def rv(self, *, magnitudes: Numbers, distances: Numbers, periods: Periods,
           damping: float = 0.05, kappa: Optional[Numbers] = None,
           stress: Optional[Numbers] = None, depth: Optional[DepthTerm] = None,
           duration_rms: Optional[ArrayLike] = None, loop_order: str = "SKTMR",
           peak_factor: Optional[str] = None,
           integration: Literal["specified", "accurate"] = "specified",
           threads: Optional[int] = None, progress: bool = False, client: Any = None,
           chunks: Optional[int] = None,
           layout: Layout = "tidy") -> Union[pandas.DataFrame, Table]:
        """RV peaks of the grid periods (s, "PGA", "PGV") x magnitudes x distances (Rjb, km)
        (x stress x kappa): a tidy DataFrame (layout="programs": a Table of peaksweep's
        names)."""
    def fas(self, *, magnitudes: Numbers, distances: Numbers, freqs: Numbers,
            kappa: Optional[Numbers] = None, stress: Optional[Numbers] = None,
            depth: Optional[DepthTerm] = None, progress: bool = False, client: Any = None,
            chunks: Optional[int] = None,
            layout: Layout = "tidy") -> Union[pandas.DataFrame, Table]:
        """The Fourier spectrum of the grid frequencies (Hz) x magnitudes x distances (km)
        (client: a dask.distributed Client, the lines in chunks on its workers)."""
    def td(self, *, magnitudes: Numbers, distances: Numbers, periods: Optional[Periods] = None,
           nsims: Optional[int] = None, seed: Optional[Number] = None, damping: float = 0.05,
           kappa: Optional[Number] = None, stress: Optional[Number] = None,
           depth: Optional[DepthTerm] = None, records: bool = False,
           threads: Optional[int] = None, progress: bool = False,
           client: Any = None) -> TdRun:
        """Time-domain simulations of the grid magnitudes x distances (km), as tracesweep."""
    @property
    def stress(self) -> np.float32:
        """stress parameter at the reference magnitude (bars)"""
    @property
    def path(self) -> str:
        """the params file the model was read from"""
    @property
    def time_domain(self) -> bool:
        """True when read with td=True"""
    @property
    def notices(self) -> list[str]:
        """console notices of the reader"""
    @property
    def fields(self) -> Tuple[str, ...]:
        """names of the fields this model has, in the order of the params file"""
    @property
    def title(self) -> str:
        """title line of the params file"""

    @property
    def rho(self) -> np.float32:
        """crustal density at the source (g/cm^3)"""

    @property
    def beta(self) -> np.float32:
        """shear-wave velocity at the source (km/s)"""

    @property
    def prtitn(self) -> np.float32:
        """partition of energy onto the component"""

    @property
    def rtp(self) -> np.float32:
        """radiation-pattern factor"""

    @property
    def fs(self) -> np.float32:
        """free-surface factor"""

    @property
    def numsource(self) -> int:
        """source-spectrum model 1..13"""

    @property
    def pf_a(self) -> np.float32:
        """exponent pf of the first corner"""

    @property
    def pd_a(self) -> np.float32:
        """exponent pd of the first corner"""

    @property
    def pf_b(self) -> np.float32:
        """exponent pf of the second corner"""

    @property
    def pd_b(self) -> np.float32:
        """exponent pd of the second corner"""

    @property
    def istress_model(self) -> int:
        """stress-parameter model 1..4"""

    @property
    def scoeff01(self) -> np.float32:
        """stress-model coefficient 1"""

    @property
    def scoeff02(self) -> np.float32:
        """stress-model coefficient 2"""

    @property
    def scoeff03(self) -> np.float32:
        """stress-model coefficient 3"""

    @property
    def scoeff04(self) -> np.float32:
        """stress-model coefficient 4"""

    @property
    def scoeff05(self) -> np.float32:
        """stress-model coefficient 5"""

    @property
    def stressc(self) -> np.float32:
        """stress parameter at the reference magnitude (bars)"""

    @property
    def stress_slope(self) -> np.float32:
        """d log10(stress)/dM"""

    @property
    def amagc(self) -> np.float32:
        """reference magnitude of the stress scaling (derived)"""

    @property
    def fbdfa(self) -> np.float32:
        """fb/fa of the Joyner model (derived)"""

    @property
    def c1_fa(self) -> np.float32:
        """two-corner coefficient"""

    @property
    def c2_fa(self) -> np.float32:
        """two-corner coefficient"""

    @property
    def amagc4fa(self) -> np.float32:
        """two-corner magnitude coefficient"""

    @property
    def c1_eps(self) -> np.float32:
        """two-corner coefficient"""

    @property
    def c2_eps(self) -> np.float32:
        """two-corner coefficient"""

    @property
    def amagc4eps(self) -> np.float32:
        """two-corner magnitude coefficient"""

    @property
    def mag4eps1(self) -> np.float32:
        """numsource 12: -c1_eps/c2_eps (derived)"""

    @property
    def iflag_f_ff(self) -> int:
        """1: rmod = sqrt(r^2 + f_ff^2); 2: rmod = r + f_ff"""

    @property
    def nlines_f_ff(self) -> int:
        """form of log10(f_ff) in M"""

    @property
    def c1_f_ff(self) -> np.float32:
        """finite-fault coefficient 1"""

    @property
    def c2_f_ff(self) -> np.float32:
        """finite-fault coefficient 2"""

    @property
    def c3_f_ff(self) -> np.float32:
        """finite-fault coefficient 3"""

    @property
    def c4_f_ff(self) -> np.float32:
        """finite-fault coefficient 4"""

    @property
    def dm_f_ff(self) -> np.float32:
        """DeltaM, width of the transition"""

    @property
    def mh_f_ff(self) -> np.float32:
        """hinge magnitude (derived)"""

    @property
    def m1t_f_ff(self) -> np.float32:
        """start of the transition (derived)"""

    @property
    def m2t_f_ff(self) -> np.float32:
        """end of the transition (derived)"""

    @property
    def c0t_f_ff(self) -> np.float32:
        """transition cubic, constant (derived)"""

    @property
    def c1t_f_ff(self) -> np.float32:
        """transition cubic, linear (derived)"""

    @property
    def c2t_f_ff(self) -> np.float32:
        """transition cubic, quadratic (derived)"""

    @property
    def c3t_f_ff(self) -> np.float32:
        """transition cubic, cubic (derived)"""

    @property
    def i_gsprd_option(self) -> int:
        """geometric-spreading option 0..7"""

    @property
    def r1_kzt_gsprd(self) -> np.float32:
        """hinge distance (km)"""

    @property
    def pgsprd_r_le_r1_lf(self) -> np.float32:
        """exponent inside the hinge, low frequency"""

    @property
    def pgsprd_r_le_r1_hf(self) -> np.float32:
        """exponent inside the hinge, high frequency"""

    @property
    def pgsprd_r_gt_r1(self) -> np.float32:
        """exponent beyond the hinge"""

    @property
    def ft1_kzt_gsprd(self) -> np.float32:
        """lower transition frequency (Hz)"""

    @property
    def ft2_kzt_gsprd(self) -> np.float32:
        """upper transition frequency (Hz)"""

    @property
    def r_ref(self) -> np.float32:
        """reference distance (km)"""

    @property
    def nsegs(self) -> int:
        """number of spreading segments (the length of rlow, a_s, b_s, m_s)"""

    @property
    def rlow(self) -> NDArray[np.float32]:
        """start distance of each segment (km)"""

    @property
    def a_s(self) -> NDArray[np.float32]:
        """exponent constant of each segment"""

    @property
    def b_s(self) -> NDArray[np.float32]:
        """exponent magnitude slope of each segment"""

    @property
    def m_s(self) -> NDArray[np.float32]:
        """reference magnitude of each segment"""

    @property
    def g1_gsprd(self) -> np.float32:
        """near-source exponent"""

    @property
    def rt_gsprd(self) -> np.float32:
        """transition distance (km)"""

    @property
    def g2_gsprd(self) -> np.float32:
        """far-source exponent"""

    @property
    def grat_gsprd(self) -> np.float32:
        """option 6: sharpness ratio"""

    @property
    def xi_gsprd(self) -> np.float32:
        """option 6: transition exponent (derived)"""

    @property
    def fr1(self) -> np.float32:
        """first reference frequency of Q (Hz; negative: magnitude-dependent form)"""

    @property
    def Qr1(self) -> np.float32:
        """Q at fr1 (Q0 in the magnitude-dependent form)"""

    @property
    def s1(self) -> np.float32:
        """slope of Q below ft1 (eta_a)"""

    @property
    def ft1(self) -> np.float32:
        """lower transition frequency (Hz) (eta_b)"""

    @property
    def ft2(self) -> np.float32:
        """upper transition frequency (Hz) (eta_g)"""

    @property
    def fr2(self) -> np.float32:
        """second reference frequency (Hz)"""

    @property
    def qr2(self) -> np.float32:
        """Q at fr2"""

    @property
    def s2(self) -> np.float32:
        """slope of Q above ft2"""

    @property
    def c_q(self) -> np.float32:
        """velocity in the attenuation term (km/s)"""

    @property
    def wt_fa(self) -> np.float32:
        """weight of 1/fa in the source duration"""

    @property
    def wt_fb(self) -> np.float32:
        """weight of 1/fb in the source duration"""

    @property
    def nknots(self) -> int:
        """number of path-duration knots (the length of rdur, dur)"""

    @property
    def rdur(self) -> NDArray[np.float32]:
        """knot distances (km)"""

    @property
    def dur(self) -> NDArray[np.float32]:
        """path duration at the knots (s)"""

    @property
    def slope_last(self) -> np.float32:
        """path-duration slope beyond the last knot (s/km)"""

    @property
    def namps(self) -> int:
        """number of amplification points (the length of famp, amp)"""

    @property
    def famp(self) -> NDArray[np.float32]:
        """frequencies of the crustal amplification (Hz)"""

    @property
    def amp(self) -> NDArray[np.float32]:
        """crustal amplification at famp"""

    @property
    def fm(self) -> np.float32:
        """fmax of the diminution filter (Hz; 0: none)"""

    @property
    def akappa(self) -> np.float32:
        """kappa at the reference magnitude (s)"""

    @property
    def dkappadmag(self) -> np.float32:
        """change of kappa per magnitude unit (s)"""

    @property
    def amagkref(self) -> np.float32:
        """reference magnitude of kappa"""

    @property
    def fcut(self) -> np.float32:
        """low-cut corner (Hz; 0: none)"""

    @property
    def norder(self) -> int:
        """low-cut order, nslope/2 (derived)"""

    @property
    def itype_hcfilt(self) -> int:
        """high-cut filter 0, 1 or 2"""

    @property
    def fhc1(self) -> np.float32:
        """start of the high-cut taper (Hz)"""

    @property
    def fhc2(self) -> np.float32:
        """end of the high-cut taper (Hz)"""

    @property
    def eta_hcfilt(self) -> np.float32:
        """power of the cosine"""

    @property
    def zup(self) -> np.float32:
        """upper-limit factor of the moment integration"""

    @property
    def eps_int(self) -> np.float32:
        """relative accuracy of the moment integration"""

    @property
    def amp_cutoff(self) -> np.float32:
        """spectral-amplitude cutoff of the integration"""

    @property
    def osc_crrctn(self) -> int:
        """oscillator-correction option 0..5"""

    @property
    def trms4osc_wna_file(self) -> str:
        """WNA Trms4osc coefficient file"""

    @property
    def trms4osc_ena_file(self) -> str:
        """ENA Trms4osc coefficient file"""

    @property
    def kw12wna_pars(self) -> Dict[str, Any]:
        """WNA Trms4osc table (osc_crrctn 3, 4, 5)"""

    @property
    def kw12ena_pars(self) -> Dict[str, Any]:
        """ENA Trms4osc table (osc_crrctn 3, 4, 5)"""

    @property
    def indxwind(self) -> int:
        """0 box window, 1 exponential window"""

    @property
    def taper(self) -> np.float32:
        """taper fraction of the box window"""

    @property
    def eps_w(self) -> np.float32:
        """shape of the exponential window"""

    @property
    def eta_w(self) -> np.float32:
        """shape of the exponential window"""

    @property
    def f_tb2te(self) -> np.float32:
        """window-length factor"""

    @property
    def f_te_xtnd(self) -> np.float32:
        """window-extension factor"""

    @property
    def dur_fctr(self) -> np.float32:
        """duration factor of the series"""

    @property
    def dt(self) -> np.float32:
        """time step (s)"""

    @property
    def tshift(self) -> np.float32:
        """time shift of the window (s)"""

    @property
    def seed(self) -> np.float32:
        """seed of the random numbers"""

    @property
    def nsims(self) -> int:
        """number of simulations"""

    @property
    def iran_type(self) -> int:
        """0 Gaussian noise, otherwise uniform"""

def response_sd(acc: ArrayLike, dt: float, periods: ArrayLike,
                damping: float = 0.05) -> NDArray[np.float32]:
    """Displacement (cm) of damped oscillators of the periods (s) to the acceleration series acc
    (cm/s^2) at step dt (s)."""
def record_file_name(case: int, isim: int) -> str:
    """The name tracesweep --records gives the file of simulation isim of a case."""
def record_text(case: int, M: float, Rjb: float, Rrup: float, stress: float, kappa: float,
                nsims: int, seed: float, isim: int, acc: ArrayLike, dt: float) -> str:
    """The text tracesweep --records writes for one simulation."""
