! Control file for program sitecurve: resamples a crustal amplification curve and rescales it
! to another source-region shear-wave velocity and density.
! Date of this control file format:
02/10/15
! File of crustal amplifications (comment lines, namps, then namps pairs of f (Hz) and amp):
crustal_amps_wna_generic_rock.txt
! vel_in (km/s), dens_in (g/cm^3): source region for which the input amplifications hold
3.5 2.8
! vel_out, dens_out: source region of the rescaled curve (central and eastern North America)
3.6 2.8
! ifreqflag: 0 for log-spaced output frequencies (next line: nfreqs, freq_start, freq_stop);
!   otherwise a list (next line: nfreqs followed by the nfreqs frequencies)
0
! nfreqs, freq_start, freq_stop (Hz):
25 0.01 100.0
! interp_type: 1 linear f, linear A; 2 linear f, log A; 3 log f, linear A; 4 log f, log A
4
! Output file:
sitecurve.out
