# A kill during a coin shower checks a quarter-second bound against the wall clock: with every other
# test running beside it, the writer thread can wait that long for a core, so ctest runs it alone.
add_test(NAME SaveWriterKillDuringCoinShower COMMAND knitshop_tests
         --gtest_filter=SaveWriter.AKillDuringACoinShowerLosesAtMostTheLastQuarterSecond)
set_tests_properties(SaveWriterKillDuringCoinShower PROPERTIES RUN_SERIAL TRUE
                     ENVIRONMENT "KNIT_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
