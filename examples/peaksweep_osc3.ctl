!Control file for peaksweep. Every value is preceded by at least one label line; the first label
!line is always skipped, further lines beginning with "!" or "|" are skipped too.
!Date of this control file (must be 03/03/23):
03/03/23
!Name of the summary file:
peaksweep_osc3.sum
!Title of the run (one line, up to 80 characters; echoed into the summary file):
WNA generic rock, osc_crrctn 3 (fitted table): PGV, PGA, 5%-damped PSA, M 4-8
!Name of the params file:
wna_osc3.params
!Name of the column file:
peaksweep_osc3.col
!Short column file (Y: columns 1-12 and the two gmim columns; N: all 46 columns)?
N
!Column tag (up to 4 characters, appended to the labels ending in ":"):
wna
!Oscillator damping (fraction of critical):
0.05
!Loop order, outermost first (S stress, K kappa, M magnitude, R distance, T period):
!  SKMRT, STKMR, SKTRM, SKTMR or KTMRS
SKMRT
!iperflag: 0 = log-spaced periods; otherwise a list of periods
!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)
0
!Put PGV and PGA in front of the log-spaced periods (Y/N)?
Y
!nper, per_start, per_stop (s):
21  0.01  10.0
!imagflag: 1 = a list of magnitudes; otherwise amag_start, damag, amag_stop
1
!nmag, then the magnitudes:
6  4.0  5.0  6.0  6.5  7.0  8.0
!ik0flag: < 0 = kappa from the params file; 0 = log-spaced kappas; > 0 = a list
-1
!nk0, k0_start, k0_stop (ik0flag = 0) or nk0 and the kappas (ik0flag > 0); not read here:
1  0.04
!irflag: 0 = log-spaced distances; otherwise a list of distances
1
!nr, then the distances Rjb (km):
5  1.0  10.0  30.0  100.0  200.0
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
