!Timing run of peaksweep: 20 periods x 10 magnitudes x 100 distances x 10 kappas = 200 000 cases.
!Run it from examples/ (where wna.params is), typing ../bench/peaksweep_200000.ctl at the prompt:
!  cd examples && echo ../bench/peaksweep_200000.ctl | time ../build/peaksweep > /dev/null
!Date of this control file:
03/03/23
!Name of the summary file:
peaksweep_200000.sum
!Title of the run:
Timing run: 20 periods, 10 magnitudes, 100 distances, 10 kappas
!Name of the params file:
wna.params
!Name of the column file:
peaksweep_200000.col
!Short column file (Y/N)?
N
!Column tag:
time
!Oscillator damping (fraction of critical):
0.05
!Loop order, outermost first:
SKMRT
!iperflag: 0 = log-spaced periods
0
!Put PGV and PGA in front of the log-spaced periods (Y/N)?
N
!nper, per_start, per_stop (s):
20  0.01  10.0
!imagflag: 0 = amag_start, damag, amag_stop
0
!amag_start, damag, amag_stop:
4.0  0.5  8.5
!ik0flag: 0 = log-spaced kappas
0
!nk0, k0_start, k0_stop (s):
10  0.01  0.08
!irflag: 0 = log-spaced distances
0
!nr, r_start, r_stop (km):
100  1.0  200.0
!case_h4rjb2rrup (0 = Rrup = Rjb):
0
!fault_code:
1.0
!m1, h1, c1, c2, c3, m2, h2:
4.0  10.0  0.0  0.0  0.0  8.0  10.0
!istressflag: < 0 = stress from the params file
-1
!nstress, stress_start, stress_stop or nstress and the stresses (not read):
1  100.0
