# The challenge script (tests/data/challenge.sim) played by the built knitshop executable: a level
# unlocked by the rewarded control, played from the panel, its best score stored and shown.
add_executable(challenge_sim_test ${CMAKE_CURRENT_SOURCE_DIR}/sim/ChallengeSimTest.cpp)
target_link_libraries(challenge_sim_test PRIVATE knit_deps GTest::gtest GTest::gtest_main)
target_include_directories(challenge_sim_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(challenge_sim_test PRIVATE KNITSHOP_EXE="$<TARGET_FILE:knitshop>"
                                                      KNIT_CHALLENGE_SIM="${CMAKE_CURRENT_SOURCE_DIR}/data/challenge.sim")
add_dependencies(challenge_sim_test knitshop)
gtest_discover_tests(challenge_sim_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "ChallengeSim.")
