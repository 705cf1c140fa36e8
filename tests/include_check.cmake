# The floors of src/ include only downward (tools/check-includes.sh), and the check itself finds
# upward includes planted in a small tree: engine -> game, ports -> game, render -> game and ports,
# game -> app and a backend, a backend -> game. The legal includes of that tree (game -> engine,
# app -> game, render -> engine, ports -> engine, a backend -> ports) must not be reported.
add_test(NAME IncludeFloors COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-includes.sh ${CMAKE_SOURCE_DIR}/src)
add_test(NAME IncludeCheckFindsUpward
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-includes.sh ${CMAKE_CURRENT_SOURCE_DIR}/data/upward)
set_tests_properties(IncludeCheckFindsUpward PROPERTIES
  PASS_REGULAR_EXPRESSION "app/desktop/Window.h includes flow/Thing.h: backend:desktop must not include game.*board/Stitch.h includes app/desktop/Window.h: game must not include backend:desktop.*engine/Planted.h includes flow/Thing.h: engine must not include game.*flow/Uses.cpp includes app/Runner.h: game must not include app.*ports/Port.h includes flow/Thing.h: ports must not include game.*render/Draws.cpp includes board/Stitch.h: render must not include game.*render/Draws.cpp includes ports/Port.h: render must not include ports.*upward includes found"
  FAIL_REGULAR_EXPRESSION "includes engine/Planted.h|includes flow/Thing.h: app|includes flow/Thing.h: game|includes board/Stitch.h: ports|includes ports/Port.h: backend")
