!Timing run of tracesweep: 4 magnitudes x 5 distances = 20 cases of the params file's 200 simulations.
!Run it from examples/ (where wna.params is), typing ../bench/tracesweep_20cases.ctl at the prompt.
!Control file for tracesweep. Every value is preceded by at least one label line; the first label
!line is always skipped, further lines beginning with "!" or "|" are skipped too.
!Date of this control file (must be 03/03/23):
03/03/23
!Name of the summary file:
tracesweep_20cases.sum
!Title of the run (one line, up to 80 characters; echoed into the summary file):
TD sweep: 20 cases of 200 simulations, M 5.5 to 7.0, Rjb 10 to 160 km
!Name of the params file (it must hold the time-domain window and timing lines):
wna.params
!Name of the column file:
tracesweep_20cases.col
!Short column file (Y: columns 1-12 and the two gmim columns; N: all 38 columns)?
N
!Column tag (up to 4 characters, appended to the labels ending in ":"):
wna
!Oscillator damping (fraction of critical):
0.05
!iperflag: 0 = log-spaced periods; otherwise a list of periods (all > 0; PGA and PGV are
!always computed)
1
!nper, then the periods (s) (iperflag = 0: nper, per_start, per_stop; nper = 0: PGA and PGV only):
4  0.1  0.3  1.0  3.0
!imagflag: 1 = a list of magnitudes; otherwise amag_start, damag, amag_stop
1
!nmag, then the magnitudes:
4  5.5  6.0  6.5  7.0
!ik0flag: < 0 = kappa from the params file; 0 = log-spaced kappas; > 0 = a list
-1
!nk0, k0_start, k0_stop (ik0flag = 0) or nk0 and the kappas (ik0flag > 0); not read here:
1  0.04
!irflag: 0 = log-spaced distances; otherwise a list of distances
1
!nr, then the distances Rjb (km):
5  10.0  20.0  40.0  80.0  160.0
!case_h4rjb2rrup: 0 = Rrup = Rjb; 1 = depth term cubic in magnitude (m1, h1, ... below);
!  2 = the Ztor of Chiou and Youngs (2014) as the depth term
0
!fault_code (used by case_h4rjb2rrup = 2; 3.0 selects the second CY14 form):
1.0
!m1, h1, c1, c2, c3, m2, h2 (used by case_h4rjb2rrup = 1):
4.0  10.0  0.0  0.0  0.0  8.0  10.0
!istressflag: < 0 = stress from the params file; 0 = log-spaced stresses; > 0 = a list
-1
!nstress, stress_start, stress_stop (istressflag = 0) or nstress and the stresses (istressflag > 0):
1  100.0
