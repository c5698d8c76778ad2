"""Oscillator-duration (Trms4osc) tables for a model of one's own, fitted to time-domain means.

For every magnitude M and effective distance R of a grid, the time-domain engine gives the mean
peak responses of oscillators (and PGA and PGV) over many simulations; for each oscillator the
rms duration Drms is found for which the random-vibration peak of the same model, with the same
peak factor, equals that mean; the ratio Drms/Dex (Dex the excitation duration) as a function of
x = T/Dex is fitted by the duration equation

    Drms/Dex = [c1 + c2 (1 - x^c3)/(1 + x^c3)] [1 + c4/(2 pi damp) (x/(1 + c5 x^c6))^c7]

and PGA and PGV give the TD/RV ratios c8 and c9. The result is written as a Trms4osc file that
the programs read with osc_crrctn 3, 4 or 5.

The steps, each a module of its own and usable alone:
    equation   duration_ratio (the equation), fit_duration_ratio (the bounded least-squares fit)
    root       rms_duration_root (the bracketed root)
    table      write_trms4osc, read_trms4osc_text (the file)
    control    read_control (the control file)
    engine     the model evaluated by the package (Model.rv, Model.td, Model.replace)
    calibrate  calibrate (the whole run)
    report     the report of RV/TD before and after, as text and figure
    command    main (the command tremo-trmsfit)
"""
from .calibrate import DEFAULT_OUTPUT, PointResult, calibrate, check_files  # noqa: F401
from .command import main  # noqa: F401
from .control import (CONTROL_KEYS, DEFAULTS, ControlError, check_grid,  # noqa: F401
                      parse_periods, read_control)
from .engine import (RV_GMIM, EngineError, ModelRecipe, ModuleRvPeak,  # noqa: F401
                     module_engine_available, rv_recipe, td_recipe)
from .equation import (CUBIC_CORRECTION, LOWER, NAMES, UPPER, FitFailure,  # noqa: F401
                       FitResult, duration_ratio, fit_duration_ratio)
from .report import (OPTION_LABELS, report_figure, rv_td_ratios, summary_lines,  # noqa: F401
                     write_report, write_report_text)
from .root import BracketError, rms_duration_root  # noqa: F401
from .table import read_trms4osc_text, write_trms4osc  # noqa: F401
