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

add_test(NAME python_module_tests
         COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(python_module_tests PROPERTIES
  LABELS sanitize
  ENVIRONMENT "PYTHONPATH=${BP_PYTHON_DIR};PYTHONDONTWRITEBYTECODE=1;BP_BIN_DIR=${BP_BIN_DIR};BP_PLUGIN_SCORE=$<TARGET_FILE:plugin_score>")
set_property(GLOBAL APPEND PROPERTY BP_SANITIZE_TESTS bellyprint)

# The windows need a display: their tests once more under an Xvfb server of
# their own (without one they are skipped above).
add_test(NAME python_window_tests
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                 ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR}/test_windows.py)
set_tests_properties(python_window_tests PROPERTIES
  LABELS gui
  ENVIRONMENT "PYTHONPATH=${BP_PYTHON_DIR};PYTHONDONTWRITEBYTECODE=1")
