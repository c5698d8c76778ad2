!Control file for tracesweep. Every value is preceded by at least one label line; the first label
!line is always skipped, further lines beginning with "!" or "|" are skipped too.
!Date of this control file (must be 03/03/23):
03/03/23
!Name of the summary file:
tracesweep_200sims.sum
!Title of the run (one line, up to 80 characters; echoed into the summary file):
TD speed case: 200 simulations of 32768 samples, M 7.5 at Rjb 200 km, 20 periods
!Name of the params file (it must hold the time-domain window and timing lines):
wna.params
!Name of the column file:
tracesweep_200sims.col
!Short column file (Y: columns 1-12 and the two gmim columns; N: all 38 columns)?
N
!Column tag (up to 4 characters, appended to the labels ending in ":"):
wna
!Oscillator damping (fraction of critical):
0.05
!iperflag: 0 = log-spaced periods; otherwise a list of periods (all > 0; PGA and PGV are
!always computed)
0
!nper, then the periods (s) (iperflag = 0: nper, per_start, per_stop; nper = 0: PGA and PGV only):
20  0.01  10.0
!imagflag: 1 = a list of magnitudes; otherwise amag_start, damag, amag_stop
1
!nmag, then the magnitudes:
1  7.5
!ik0flag: < 0 = kappa from the params file; 0 = log-spaced kappas; > 0 = a list
-1
!nk0, k0_start, k0_stop (ik0flag = 0) or nk0 and the kappas (ik0flag > 0); not read here:
1  0.04
!irflag: 0 = log-spaced distances; otherwise a list of distances
1
!nr, then the distances Rjb (km):
1  200.0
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
