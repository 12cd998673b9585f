include(GoogleTest)

# bp_test(<name> SOURCES ... LIBS ... [GUI] [MAIN] [SANITIZE] [TSAN])
#   Headless tests are discovered test by test. GUI tests run as one CTest
#   entry per binary, each under its own Xvfb server, because simulated input
#   of two programs on one display interferes. GUI binaries get a main() that
#   sets wx up (tests/support), headless ones gtest_main; MAIN: the test
#   brings its own (a GUI one can call RunWxTests).
#   SANITIZE: the test also runs in the ASan/UBSan build of scripts/test.sh.
#   TSAN: the test also runs in its ThreadSanitizer build (label tsan): for
#   small tests of code that threads share; that tree builds nothing else.
function(bp_test name)
  cmake_parse_arguments(T "GUI;MAIN;SANITIZE;TSAN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE bp_warnings GTest::gtest ${T_LIBS})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE bp_gui_test_support)
    if(NOT T_MAIN)
      target_link_libraries(${name} PRIVATE bp_gui_test_main)
    endif()
  elseif(NOT T_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    BP_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    BP_BIN_DIR="${BP_BIN_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(labels "")
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY BP_SANITIZE_TESTS ${name})
  endif()
  if(T_TSAN)
    list(APPEND labels tsan)
    set_property(GLOBAL APPEND PROPERTY BP_TSAN_TESTS ${name})
  endif()
  if(T_GUI)
    list(APPEND labels gui)
    add_test(NAME ${name}
             COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(labels)
      # Discovery hands its properties on as one flat list, which would split
      # several labels: they are set on the discovered tests afterwards.
      set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
      file(WRITE "${label_file}"
           "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
    endif()
  endif()
endfunction()

# Targets that build just the tests marked SANITIZE (for the ASan/UBSan tree)
# and TSAN (for the ThreadSanitizer tree).
function(bp_add_sanitize_target)
  foreach(kind SANITIZE TSAN)
    string(TOLOWER ${kind} lower)
    get_property(tests GLOBAL PROPERTY BP_${kind}_TESTS)
    add_custom_target(${lower}_tests)
    if(tests)
      add_dependencies(${lower}_tests ${tests})
    endif()
  endforeach()
endfunction()
