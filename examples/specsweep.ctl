!Control file for specsweep (the date line below must be 01/24/21)
01/24/21
!Name of summary file:
specsweep.sum
!Comment line to be included in the summary file:
WNA rock: FAS for M 5, 6, 7 at Rjb 5, 20, 80 km, 0.1 to 50 Hz
!Name of file with input parameters:
wna.params
!Name of column file:
specsweep.col
!Column tag (read from the second character on; up to four characters are used):
 wna
!Frequencies (Y) or periods (anything else):
Y
!Log-spaced range (0) or a list (any other value):
0
!npredvar, predvar_start, predvar_stop (a list: npredvar, then the values):
 50 0.1 50.0
!imagflag (1 = a list of magnitudes; otherwise a range):
1
!nmag, then the magnitudes (a range: amag_start, damag, amag_stop):
 3  5.0 6.0 7.0
!ik0flag (< 0: kappa from the params file, this next line is skipped; 0: nk0, k0_start, k0_stop;
!> 0: nk0, then the values):
-1
!kappa (not used when ik0flag < 0):
 1 0.04
!irflag (0: nr, r_start, r_stop, log spaced; otherwise nr, then the distances):
1
!nr, then the Rjb distances (km):
 3  5.0 20.0 80.0
!case_h4rjb2rrup (0: no Rjb to Rrup conversion; 1: cubic in M between (m1, h1) and (m2, h2);
!2: CY14 Ztor):
1
!m1, h1, c1, c2, c3, m2, h2 (case 1: h = h1 up to m1, h1 + c1*x + c2*x^2 + c3*x^3 with x = M - m1,
!h2 from m2):
 5.0 5.0 1.0 0.0 0.0 7.0 7.0
!istressflag (< 0: stress from the params file; 0: nstress, stress_start, stress_stop;
!> 0: nstress, then the values):
-1
!nstress, then the stresses (bars) (not read when istressflag < 0):
 1 100.0
