! Control file for program sweepcompare: ratios of one ground-motion column between the column
! files of two runs, line by line. The two files here are small hand-made short-form column files
! of an RV run (PGV, PGA, T = 0.1 s and 1 s at M 6, Rjb 10 km and M 7, Rjb 30 km), for kappa
! 0.04 s and 0.02 s; their values are illustrative.
! Date of this control file format:
03/03/16
! Summary file:
sweepcompare.sum
! Output file of the ratios:
sweepcompare.out
! per_epsilon: relative tolerance for equal periods and distances
0.001
! which_program: 1 or 2 for RV and TD column files, 3 for FAS tables
1
! nskip_f1, nskip_f2: head lines of the two files
3 3
! ncols2read_f1, ncol4gmim_f1, ncols2read_f2, ncol4gmim_f2 (short form: 14 columns, gmim(g) in 13)
14 13 14 13
! Input file 1:
sweepcompare_inputs/rv_short_k0.040.col
! Input file 2:
sweepcompare_inputs/rv_short_k0.020.col
