# A short soak: tools/soak.py plays a few seeded random sessions on the built knitshop (taps in the
# frame a button appears, quits in the middle of things, a new session on the same save) and checks
# every state and save it sees. Same seeds, same sessions: a failure replays from the scripts it
# keeps in soak-out/ of the build directory. Longer soaks: see CONTRIBUTING.md.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME soak.smoke
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/soak.py --exe $<TARGET_FILE:knitshop>
                   --seeds 1-8 --sessions 3 -j 2 --out ${CMAKE_CURRENT_BINARY_DIR}/soak-out)
  set_tests_properties(soak.smoke PROPERTIES TIMEOUT 120)
endif()
