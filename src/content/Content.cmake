# Level content: the text files in data/ are embedded into a generated source as raw string
# literals and parsed once when the tables are first read. The generation runs this same file in
# script mode (cmake -P), so no tool beyond CMake is needed, for native and emscripten builds alike.
if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: DATA_DIR and OUT are given on the command line.
  file(GLOB data_files RELATIVE ${DATA_DIR} ${DATA_DIR}/*.txt)
  list(SORT data_files)
  set(body "// Generated from src/content/data/*.txt by src/content/Content.cmake. Do not edit.\n")
  string(APPEND body "#include \"content/ContentData.h\"\n\nnamespace {\n")
  set(index 0)
  set(table "")
  foreach(name ${data_files})
    file(READ ${DATA_DIR}/${name} text)
    if(STRIP_COMMENTS)
      # The web build downloads the tables: their comment lines stay in the source files.
      string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
      string(REGEX REPLACE "[ \t]+#[^\n]*" "" text "${text}")
      string(REGEX REPLACE "\n\n+" "\n" text "${text}")
      # Nor their indentation, which the parser does not read (it splits lines into words).
      string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
    endif()
    string(FIND "${text}" ")KNITDATA\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${name} contains the raw-string delimiter )KNITDATA\"")
    endif()
    string(APPEND body "const char kText${index}[] = R\"KNITDATA(${text})KNITDATA\";\n")
    string(APPEND table "        {\"${name}\", kText${index}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "}  // namespace\n\nconst std::vector<ContentSource>& EmbeddedContent() {\n")
  string(APPEND body "    static const std::vector<ContentSource> sources = {\n${table}    };\n")
  string(APPEND body "    return sources;\n}\n")
  # Only touch the output when it changes, so an unchanged data set does not recompile.
  if(EXISTS ${OUT})
    file(READ ${OUT} old)
  endif()
  if(NOT "${old}" STREQUAL "${body}")
    file(WRITE ${OUT} "${body}")
  endif()
  return()
endif()

set(knit_content_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB knit_content_data CONFIGURE_DEPENDS ${knit_content_dir}/data/*.txt)
set(knit_content_out ${CMAKE_CURRENT_BINARY_DIR}/generated/content/ContentData.cpp)
add_custom_command(
  OUTPUT ${knit_content_out}
  COMMAND ${CMAKE_COMMAND} -DDATA_DIR=${knit_content_dir}/data -DOUT=${knit_content_out}
          -DSTRIP_COMMENTS=${EMSCRIPTEN} -P ${knit_content_dir}/Content.cmake
  DEPENDS ${knit_content_data} ${knit_content_dir}/Content.cmake
  COMMENT "Embedding level content"
  VERBATIM)
list(APPEND KNIT_GENERATED_SOURCES ${knit_content_out})
