!Control file for peakpairs. Every value is preceded by at least one label line; the first label
!line is always skipped, further lines beginning with "!" or "|" are skipped too.
!Date of this control file (must be 03/02/23):
03/02/23
!Name of the summary file:
peakpairs.sum
!Title of the run (one line, up to 80 characters; echoed into the summary file):
WNA generic rock: PGV, PGA and 5%-damped PSA for the pairs of peakpairs_mr.txt
!Name of the params file:
wna.params
!Name of the column file:
peakpairs.col
!Short column file (Y: columns 1-12 and the two gmim columns; N: all 46 columns)?
N
!Column tag (up to 4 characters, appended to the labels ending in ":"):
wna
!Oscillator damping (fraction of critical):
0.05
!Name of the MR file (a header line, then one pair per line: moment magnitude, Rjb in km):
peakpairs_mr.txt
!Loop order for each pair, outermost first (K kappa, S stress, T period):
!  KST, KTS, SKT, STK, TKS or TSK
SKT
!iperflag: 0 = log-spaced periods; otherwise a list of periods
!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)
0
!Put PGV and PGA in front of the log-spaced periods (Y/N)?
Y
!nper, per_start, per_stop (s):
11  0.01  10.0
!ik0flag: < 0 = kappa from the params file; 0 = log-spaced kappas; > 0 = a list
1
!nk0, k0_start, k0_stop (ik0flag = 0) or nk0 and the kappas (ik0flag > 0):
2  0.02  0.04
!case_h4rjb2rrup: 0 = Rrup = Rjb; 1 = depth term cubic in magnitude (m1, h1, ... below);
!  2 = the Ztor of Chiou and Youngs (2014) as the depth term
1
!fault_code (used by case_h4rjb2rrup = 2; 3.0 selects the second CY14 form):
1.0
!m1, h1, c1, c2, c3, m2, h2 (used by case_h4rjb2rrup = 1): here h = 8 km up to M 5,
!rising by 1 km per magnitude unit to 11 km at M 8
5.0  8.0  1.0  0.0  0.0  8.0  11.0
!istressflag: < 0 = stress from the params file; 0 = log-spaced stresses; > 0 = a list
1
!nstress, stress_start, stress_stop (istressflag = 0) or nstress and the stresses (istressflag > 0):
2  50.0  100.0
