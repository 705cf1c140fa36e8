# The web page's portable parts (its save storage over a key-value store, the test hook) in the unit
# tests, and the tests of the web build itself: its wasm command-line program under Node against
# the native one, the byte budget of a first visit, no file calls in the page, and the page in Debian's Chromium through playwright-core. The web
# build lives in its own build directory (cmake --preset web); a setup test brings it up to date
# when it has been configured, and the web tests skip themselves when it has not (or when Node,
# Chromium or the npm packages are missing): tools/run.sh test builds and installs all of them.
target_link_libraries(knitshop_tests PRIVATE knit_web_portable)

set(KNIT_WEB_BUILD_DIR ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "The web preset's build directory")
set(knit_web_tests ${CMAKE_CURRENT_SOURCE_DIR}/web)

add_test(NAME web.build
         COMMAND ${CMAKE_COMMAND} -DWEB_BUILD=${KNIT_WEB_BUILD_DIR} -P ${knit_web_tests}/BuildWeb.cmake)
set_tests_properties(web.build PROPERTIES FIXTURES_SETUP knit_web_site RESOURCE_LOCK knit_web_build TIMEOUT 1200)

add_test(NAME web.node_sim
         COMMAND bash ${knit_web_tests}/node_sim.sh $<TARGET_FILE:knitshop> ${KNIT_WEB_BUILD_DIR}/knitshop.js
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/sim/level0.sim)
add_test(NAME web.size_budget COMMAND node ${knit_web_tests}/budget.mjs ${KNIT_WEB_BUILD_DIR}/site)
add_test(NAME web.no_files COMMAND node ${knit_web_tests}/nofiles.mjs ${KNIT_WEB_BUILD_DIR})
set(knit_web_cases web.node_sim web.size_budget web.no_files)

foreach(name page touch storage lifecycle offline)
  add_test(NAME web.browser.${name}
           COMMAND bash ${knit_web_tests}/browser-test.sh ${knit_web_tests}/${name}.test.mjs)
  list(APPEND knit_web_cases web.browser.${name})
endforeach()
set_tests_properties(${knit_web_cases} PROPERTIES
  FIXTURES_REQUIRED knit_web_site SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT "KNIT_SITE_DIR=${KNIT_WEB_BUILD_DIR}/site;NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")
# Each browser test runs a Chromium with a software GPU: one at a time keeps a small machine's
# frames flowing, so that no wait of a test runs out.
set_tests_properties(web.browser.page web.browser.touch web.browser.storage web.browser.lifecycle web.browser.offline
                     PROPERTIES RESOURCE_LOCK knit_chromium_pair)
