# Control file of tremo-trmsfit: a Trms4osc oscillator-duration table for the model of
# wna.params, fitted to the means of time-domain simulations of that model. (The same table,
# from an earlier run without the notes on the model, is trms4osc_wna_fit.txt: wna_osc3.params
# names it.)
# One setting per line, "name value(s)"; "#" starts a comment; paths are relative to this folder.
# Run from this folder:  ../build/tremo-trmsfit trmsfit.ctl
params      wna.params                 # the model (its time-domain lines are used)
# The grid of the table: magnitudes (at most 13) and effective distances Rps (km, at most 15),
# the distance the table is looked up with (Rjb combined with the finite-fault factor).
magnitudes  4.0 4.5 5.0 5.5 6.0 6.5 7.0 7.5 8.0
distances   2 3 5 7 10 15 20 30 50 70 100 150 200 300
periods     log 24 0.01 20             # oscillator periods (s): N log-spaced from Tmin to Tmax
damping     0.05                       # the oscillators' damping; the table is for this damping
nsims       1000                       # simulations per case
seed        123                        # seed of the simulations
check_seed  456                        # fresh simulations the report checks the table on
output      trms4osc_wna.txt           # the table written (wna.params names it for osc_crrctn 3)
report      trmsfit_report             # trmsfit_report.txt and trmsfit_report.png
