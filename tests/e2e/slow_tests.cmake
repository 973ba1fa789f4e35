# End-to-end tests that take a minute or more get the label "slow" besides
# their area's, so that `ctest -LE slow` leaves them out and `ctest -L slow`
# runs just them. Read by ctest after the tests of test_e2e are listed; a
# name not (or not yet) listed is passed over.
set_tests_properties("IaxModem.SlowNoAnswerRedials" PROPERTIES LABELS "e2e;slow")
foreach(t SlowCallAnsweredByTheCallee SlowBusyFromTheCalleeThenTheRedialRingsAgain SlowNoDialToneFromAnOffHookCallee
          SlowEscWhileTheCalleeRingsStopsTheRinging SlowDeviceFreeAfterGivingUpInARedialMessage)
  set_tests_properties("IaxModemPair.${t}" PROPERTIES LABELS "e2e;slow")
endforeach()
