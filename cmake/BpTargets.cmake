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
  # Static libraries linked in stay private to the plugin: only its factory is seen.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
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

# bp_manual(<source> <help paths...>): a manual written with groff's ms
# macros, turned into a PDF at build time and placed at every path (relative
# to the program's folder, "Help/...") from which the program opens it.
find_program(BP_GROFF groff REQUIRED)
function(bp_manual source)
  get_filename_component(stem ${source} NAME_WE)
  set(pdf ${CMAKE_CURRENT_BINARY_DIR}/${stem}.pdf)
  # Tables (tbl) and UTF-8 input.
  add_custom_command(OUTPUT ${pdf}
    COMMAND ${BP_GROFF} -t -ms -Tpdf -Kutf8 ${source} > ${pdf}
    DEPENDS ${source} VERBATIM)
  set(outputs)
  foreach(path IN LISTS ARGN)
    list(APPEND outputs "${BP_BIN_DIR}/${path}")
    add_custom_command(OUTPUT "${BP_BIN_DIR}/${path}"
      COMMAND ${CMAKE_COMMAND} -E copy ${pdf} "${BP_BIN_DIR}/${path}"
      DEPENDS ${pdf} VERBATIM)
  endforeach()
  add_custom_target(manual_${stem} ALL DEPENDS ${outputs})
endfunction()

# bp_headless(<targets...>): libraries that must build and link without wx.
# Checked once the whole project is configured, when every target they link
# is known; configuring fails when anything they link, directly or through
# other targets, brings wx in.
function(bp_headless)
  foreach(target IN LISTS ARGN)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL bp_assert_no_wx ${target})")
  endforeach()
endfunction()

function(bp_assert_no_wx target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "bp_assert_no_wx: no target ${target}")
  endif()
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current STREQUAL "wx_iface" OR current MATCHES "(^|[/ ]|-l)(lib)?wx_(gtk|base)")
      message(FATAL_ERROR "${target} must not link wx (it reaches ${current})")
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      list(APPEND pending ${dep})
    endforeach()
  endwhile()
endfunction()
