# The web page: the game as a site that any static server can serve (build/web/site): the page
# program (app/PageMain.cpp with the web backend), its glue, fonts, icons, manifest and service worker.
set(KNIT_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})

set(KNIT_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(KNIT_FONT_SUBSET_DIR ${CMAKE_BINARY_DIR}/site-fonts)
file(MAKE_DIRECTORY ${KNIT_SITE_DIR} ${KNIT_FONT_SUBSET_DIR})

# The font subset the interface draws: Latin-1 and the atlas's extra signs, read from the atlas's
# source so the two cannot drift apart. Made here from Debian's fonts-dejavu-core, never committed.
file(GLOB_RECURSE knit_font_atlas_source ${CMAKE_SOURCE_DIR}/src/*/FontAtlas.cpp)
list(GET knit_font_atlas_source 0 knit_font_atlas_source)
file(READ ${knit_font_atlas_source} knit_atlas_text)
string(REGEX MATCH "kExtras\\[\\] = {([^}]*)}" knit_extras_match "${knit_atlas_text}")
string(REGEX MATCHALL "0x[0-9A-Fa-f]+" knit_extras "${CMAKE_MATCH_1}")
set(knit_unicodes "U+0020-007E,U+00A0-00FF")
foreach(cp ${knit_extras})
  string(SUBSTRING ${cp} 2 -1 hex)
  string(APPEND knit_unicodes ",U+${hex}")
endforeach()
set(knit_font_files)
foreach(face DejaVuSans DejaVuSans-Bold)
  set(out ${KNIT_FONT_SUBSET_DIR}/${face}.ttf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND /usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/${face}.ttf
            --unicodes=${knit_unicodes} --no-hinting --layout-features= --name-IDs=1,2
            --drop-tables+=GDEF,GPOS,GSUB,MATH --output-file=${out}
    DEPENDS /usr/share/fonts/truetype/dejavu/${face}.ttf ${knit_font_atlas_source}
    COMMENT "Font subset ${face}.ttf"
    VERBATIM)
  list(APPEND knit_font_files ${out})
endforeach()
# The page carries the subsets in its code (it has no file system to read them from).
set(knit_page_fonts_source ${KNIT_FONT_SUBSET_DIR}/PageFonts.cpp)
list(GET knit_font_files 0 knit_font_regular)
list(GET knit_font_files 1 knit_font_bold)
add_custom_command(
  OUTPUT ${knit_page_fonts_source}
  COMMAND ${CMAKE_COMMAND} -DREGULAR=${knit_font_regular} -DBOLD=${knit_font_bold} -DOUT=${knit_page_fonts_source}
          -P ${KNIT_WEB_DIR}/EmbedFonts.cmake
  DEPENDS ${knit_font_files} ${KNIT_WEB_DIR}/EmbedFonts.cmake
  COMMENT "Page fonts as code"
  VERBATIM)

# The page program, in two builds from the same sources: knitshop (what players load) and
# knitshop-test, which the page loads instead with ?test in its address and which adds the test
# hook (window.knitshop: the runner's dump and commands). The hook and the dump it needs stay out
# of the players' download.
set(KNIT_TERSER ${CMAKE_SOURCE_DIR}/node_modules/.bin/terser)
if(NOT EXISTS ${KNIT_TERSER})
  message(WARNING "terser not found (run npm ci): the page's glue code is not minified")
endif()
function(knit_page_program target output hook)
  add_executable(${target} ${KNIT_WEB_DIR}/../PageMain.cpp ${KNIT_WEB_DIR}/PageWithoutFiles.cpp ${knit_page_fonts_source})
  target_link_libraries(${target} PRIVATE knit_app)
  set(exports _main,_malloc,_free,_knit_page_hide)
  set(runtime "")
  if(NOT hook)
    target_compile_options(${target} PRIVATE -fno-exceptions)
    target_link_options(${target} PRIVATE -fno-exceptions)
  endif()
  if(hook)
    target_compile_definitions(${target} PRIVATE KNIT_PAGE_TEST_HOOK=1)
    string(APPEND exports ",_knit_hook_dump,_knit_hook_command,_knit_hook_where,_knit_hook_frame")
    set(runtime -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output}
    RUNTIME_OUTPUT_DIRECTORY ${KNIT_SITE_DIR}
    LINK_DEPENDS ${KNIT_WEB_DIR}/site/audio.js)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sMALLOC=emmalloc -sFILESYSTEM=0
    -sEXPORTED_FUNCTIONS=${exports}
    ${runtime}
    -sTEXTDECODER=2 -sDYNAMIC_EXECUTION=0 -sSUPPORT_LONGJMP=0 -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
    -sGL_TRACK_ERRORS=0 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_POOL_TEMP_BUFFERS=0
    "-sINCOMING_MODULE_JS_API=[canvas,instantiateWasm,onAbort,print,printErr]"
    -sBINARYEN_EXTRA_PASSES=--converge
    --pre-js ${KNIT_WEB_DIR}/site/audio.js
    --emit-symbol-map)
  # The map of the code's functions by name (what tests/web/nofiles.mjs reads) is no part of the
  # site. Making it has binaryen keep the functions' names while it optimises, and its order of
  # functions with names compresses about 2 KB better than without.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rename ${KNIT_SITE_DIR}/${output}.js.symbols ${CMAKE_BINARY_DIR}/${output}.symbols
    VERBATIM)
  # The glue code minified, names too but the Module object the page configures.
  if(EXISTS ${KNIT_TERSER})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${KNIT_TERSER} ${KNIT_SITE_DIR}/${output}.js --compress passes=2 --mangle reserved=[Module]
              --toplevel --output ${KNIT_SITE_DIR}/${output}.js
      COMMENT "Minifying ${output}.js"
      VERBATIM)
  endif()
endfunction()
knit_page_program(knitshop_page knitshop OFF)
knit_page_program(knitshop_page_test knitshop-test ON)

# The icons, drawn at build time by the game's icon code under Node.
add_executable(knitshop_icons ${CMAKE_SOURCE_DIR}/tools/SiteIcons.cpp ${KNIT_WEB_DIR}/../desktop/WindowIcon.cpp)
target_link_libraries(knitshop_icons PRIVATE knit_game)
target_link_options(knitshop_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set(knit_icons ${KNIT_SITE_DIR}/icon-32.png ${KNIT_SITE_DIR}/icon-192.png ${KNIT_SITE_DIR}/icon-512.png)
add_custom_command(
  OUTPUT ${knit_icons}
  COMMAND node --no-experimental-fetch $<TARGET_FILE:knitshop_icons> ${KNIT_SITE_DIR}
  DEPENDS knitshop_icons
  COMMENT "Site icons"
  VERBATIM)

# The static files, and the service worker stamped with a digest of the whole site.
set(knit_static)
if(EXISTS ${KNIT_TERSER})
  add_custom_command(OUTPUT ${KNIT_SITE_DIR}/index.html
    COMMAND node ${KNIT_WEB_DIR}/MinifyPage.mjs ${KNIT_WEB_DIR}/site/index.html ${KNIT_SITE_DIR}/index.html
    DEPENDS ${KNIT_WEB_DIR}/site/index.html ${KNIT_WEB_DIR}/MinifyPage.mjs VERBATIM)
else()
  add_custom_command(OUTPUT ${KNIT_SITE_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${KNIT_WEB_DIR}/site/index.html ${KNIT_SITE_DIR}/index.html
    DEPENDS ${KNIT_WEB_DIR}/site/index.html VERBATIM)
endif()
list(APPEND knit_static ${KNIT_SITE_DIR}/index.html)
foreach(f manifest.webmanifest)
  add_custom_command(OUTPUT ${KNIT_SITE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${KNIT_WEB_DIR}/site/${f} ${KNIT_SITE_DIR}/${f}
    DEPENDS ${KNIT_WEB_DIR}/site/${f} VERBATIM)
  list(APPEND knit_static ${KNIT_SITE_DIR}/${f})
endforeach()
add_custom_command(
  OUTPUT ${KNIT_SITE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${KNIT_SITE_DIR} -DTEMPLATE=${KNIT_WEB_DIR}/site/sw.js
          -P ${KNIT_WEB_DIR}/StampServiceWorker.cmake
  DEPENDS knitshop_page knitshop_page_test ${KNIT_WEB_DIR}/site/sw.js ${KNIT_WEB_DIR}/StampServiceWorker.cmake ${knit_static} ${knit_icons}
  COMMENT "Service worker"
  VERBATIM)
add_custom_target(knit_site ALL DEPENDS ${KNIT_SITE_DIR}/sw.js)
