# Lists the tests that a ctest run skipped, each with the reason it gave (GTEST_SKIP() << why),
# from ctest's log Testing/Temporary/LastTest.log; prints nothing when no test was skipped.
/^[0-9]+\/[0-9]+ Test: / { name = $3 }
/: Skipped$/ {
  if ((getline reason) <= 0) reason = "";
  if (!count++) print "\nSkipped tests, and why:";
  print "  " name ": " reason;
}
