# The module's tests: pytest under Debian's interpreter, the module's folder
# on its path. They compare with the real pattern plugins through a small
# helper, when the plugins are built in this tree.
add_executable(plugin_score ${CMAKE_CURRENT_LIST_DIR}/plugin_score.cpp)
target_link_libraries(plugin_score PRIVATE PatPluginApi pattern bp_warnings ${CMAKE_DL_LIBS})
set_target_properties(plugin_score PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(plugin_score NewtModule SalamanderModule FireBellyModule YellowBellyModule LizardModule)

# The array conversion on its own, in an interpreter the test starts.
find_package(Python3 3.11 REQUIRED COMPONENTS Development.Embed)
bp_test(array_conversion_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/array_conversion_test.cpp
  LIBS bellyprint_arrays Python3::Python)

set(env PYTHONPATH=${BP_PYTHON_DIR} PYTHONDONTWRITEBYTECODE=1 BP_BIN_DIR=${BP_BIN_DIR}
        BP_PLUGIN_SCORE=$<TARGET_FILE:plugin_score>)
if(BP_SANITIZE)
  # The interpreter is not built with the sanitizers: their runtimes must be
  # loaded before anything else. Its own allocations live until the process
  # ends, so leaks are not looked for.
  foreach(runtime libasan.so libubsan.so)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND preload ${path})
  endforeach()
  list(JOIN preload ":" preload)
  list(APPEND env LD_PRELOAD=${preload} ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 BP_SANITIZED=1)
endif()
add_test(NAME python_module_tests
         COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(python_module_tests PROPERTIES LABELS sanitize ENVIRONMENT "${env}")
set_property(GLOBAL APPEND PROPERTY BP_SANITIZE_TESTS bellyprint)

# The windows need a display: their tests once more under an Xvfb server of
# their own (without one they are skipped above).
add_test(NAME python_window_tests
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                 ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR}/test_windows.py)
set_tests_properties(python_window_tests PROPERTIES
  LABELS gui
  ENVIRONMENT "PYTHONPATH=${BP_PYTHON_DIR};PYTHONDONTWRITEBYTECODE=1")
