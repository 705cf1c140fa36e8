# Header-only libraries come from their Debian packages. em++ must never see /usr/include as a
# whole, so both toolchains get a directory in the build tree that links to just these folders.
set(KNIT_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps/include)
file(MAKE_DIRECTORY ${KNIT_DEPS_INCLUDE})
foreach(dep glm stb nlohmann CLI)
  if(NOT EXISTS /usr/include/${dep})
    message(FATAL_ERROR "/usr/include/${dep} is missing: run tools/run.sh, which installs the packages")
  endif()
  if(NOT EXISTS ${KNIT_DEPS_INCLUDE}/${dep})
    file(CREATE_LINK /usr/include/${dep} ${KNIT_DEPS_INCLUDE}/${dep} SYMBOLIC)
  endif()
endforeach()

add_library(knit_deps INTERFACE)
target_include_directories(knit_deps SYSTEM INTERFACE ${KNIT_DEPS_INCLUDE})
