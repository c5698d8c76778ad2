# Control file of tremo-trmsfit: the ENA Trms4osc oscillator-duration table, fitted to the means
# of time-domain simulations of ena_hard_rock.params, an eastern hard-rock variant of wna.params
# (250 bars, beta 3.7 km/s, Q = 680 f^0.36, kappa 0.006 s, spreading 1/R to 70 km, R^0 to 140 km,
# R^-0.5 beyond, no crustal amplification; the notes below the table list its fields).
# Run from this folder:  ../build/tremo-trmsfit trmsfit_ena.ctl   (about a minute on 4 cores)
params      ena_hard_rock.params       # the model (its time-domain lines are used)
magnitudes  4.0 4.5 5.0 5.5 6.0 6.5 7.0 7.5 8.0
distances   2 3 5 7 10 15 20 30 50 70 100 150 200 300
periods     log 24 0.01 20             # oscillator periods (s): N log-spaced from Tmin to Tmax
damping     0.05                       # the oscillators' damping; the table is for this damping
nsims       1000                       # simulations per case
seed        123                        # seed of the simulations
check_seed  456                        # fresh simulations the report checks the table on
output      trms4osc_ena.txt           # the table written (wna.params names it for osc_crrctn 4)
report      trmsfit_ena_report         # trmsfit_ena_report.txt and trmsfit_ena_report.png
