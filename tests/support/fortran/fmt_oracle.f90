! Reference writer for the formatted-output tests and the layout checker (tests/layout): reads a
! table of write statements and performs each one with gfortran's own formatted output, so the
! C++ layer can be compared byte for byte. The build compiles it into tests/fortran/fmt_oracle.
!
! Input (the file named by the first command argument), per write statement:
!   a line holding the edit-descriptor list, with its parentheses
!   a line "SHAPE N": the order of the items in the output list (below) and the number of values
!   N value lines "T PAYLOAD" in the order the items are written:
!     r BITS   a REAL given by its 32-bit pattern as a signed integer
!     d BITS   a DOUBLE PRECISION given by its 64-bit pattern as a signed integer
!     i VALUE  an INTEGER
!     l 0|1    a LOGICAL
!     a LEN    a text of LEN characters, on the next line
! Output (standard output): for each statement a line "@@" and then the lines it writes.
!
! Shapes (item lists):
!   1 reals   2 doubles   3 integers   4 logicals   5 texts
!   6 an integer, then reals           7 (real, integer) pairs
!   8 a text, then reals               9 (integer, real, real) triples
!  10 a text, an integer, a logical, then reals
!  11 (text, integer) pairs           12 (double, real) pairs
program fmt_oracle
  implicit none
  integer, parameter :: maxv = 100000
  character(len=1000) :: fmt, line
  character(len=1) :: tag
  real, allocatable :: r(:)
  double precision, allocatable :: d(:)
  integer, allocatable :: iv(:), ln(:)
  logical, allocatable :: lv(:)
  character(len=64), allocatable :: s(:)
  integer :: u, ios, shape, n, k, nr, nd, ni, nl, ns, ibits, ival
  integer(kind=8) :: lbits
  character(len=500) :: path

  allocate(r(maxv), d(maxv), iv(maxv), ln(maxv), lv(maxv), s(maxv))
  call get_command_argument(1, path)
  open(newunit=u, file=trim(path), status='old', action='read')
  do
    read(u, '(A)', iostat=ios) fmt
    if (ios /= 0) exit
    read(u, *) shape, n
    nr = 0; nd = 0; ni = 0; nl = 0; ns = 0
    do k = 1, n
      read(u, '(A)') line
      tag = line(1:1)
      select case (tag)
      case ('r')
        read(line(2:), *) ibits
        nr = nr + 1
        r(nr) = transfer(ibits, 1.0)
      case ('d')
        read(line(2:), *) lbits
        nd = nd + 1
        d(nd) = transfer(lbits, 1.0d0)
      case ('i')
        read(line(2:), *) ival
        ni = ni + 1
        iv(ni) = ival
      case ('l')
        read(line(2:), *) ival
        nl = nl + 1
        lv(nl) = ival /= 0
      case ('a')
        read(line(2:), *) ival
        ns = ns + 1
        ln(ns) = ival
        read(u, '(A)') s(ns)
      end select
    end do
    write(*, '(A)') '@@'
    select case (shape)
    case (1)
      write(*, fmt) (r(k), k = 1, nr)
    case (2)
      write(*, fmt) (d(k), k = 1, nd)
    case (3)
      write(*, fmt) (iv(k), k = 1, ni)
    case (4)
      write(*, fmt) (lv(k), k = 1, nl)
    case (5)
      write(*, fmt) (s(k)(1:ln(k)), k = 1, ns)
    case (6)
      write(*, fmt) iv(1), (r(k), k = 1, nr)
    case (7)
      write(*, fmt) (r(k), iv(k), k = 1, nr)
    case (8)
      write(*, fmt) s(1)(1:ln(1)), (r(k), k = 1, nr)
    case (9)
      write(*, fmt) (iv(k), r(2*k-1), r(2*k), k = 1, ni)
    case (10)
      write(*, fmt) s(1)(1:ln(1)), iv(1), lv(1), (r(k), k = 1, nr)
    case (11)
      write(*, fmt) (s(k)(1:ln(k)), iv(k), k = 1, ns)
    case (12)
      write(*, fmt) (d(k), r(k), k = 1, nd)
    end select
  end do
  close(u)
end program fmt_oracle
