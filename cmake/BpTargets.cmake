# Warnings for our own code only; third-party headers come in as SYSTEM.
add_library(bp_warnings INTERFACE)
target_compile_options(bp_warnings INTERFACE -Wall -Wextra)

# bp_plugin(<name> <kind> SOURCES ... LIBS ...)
#   kind PATTERN: <bin>/<name>.so;  kind PLUGIN: <bin>/Plugins/<name>.so
# Plugins are loaded by file name: no "lib" prefix, and every symbol must
# resolve at link time rather than at dlopen.
function(bp_plugin name kind)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  target_link_libraries(${name} PRIVATE bp_warnings ${P_LIBS})
  if(kind STREQUAL "PLUGIN")
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${BP_BIN_DIR}/Plugins
                                             BUILD_RPATH "$ORIGIN/..")
  else()
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN")
  endif()
endfunction()

# Benchmarks are programs of their own, run on demand, never by CTest.
function(bp_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BP_BUILD_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE bp_warnings benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# bp_default_settings(<xml files...>): default settings files that Workbench
# copies into a new common data folder; they ship in <bin>/defaultxml.
function(bp_default_settings)
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${BP_BIN_DIR}/defaultxml/${name} COPYONLY)
  endforeach()
endfunction()
