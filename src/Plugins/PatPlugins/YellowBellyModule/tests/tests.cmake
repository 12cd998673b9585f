# Tests of both toad modules: the pattern classes headless, the real plugin
# libraries through the newt's test host.
bp_test(toad_pattern_tests SANITIZE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/toad_pattern_test.cpp
  LIBS YellowBellyCore)

# The newt's test host (fake application, settings, log, views and the
# dialog driver) serves any pattern plugin; the widgets' test helpers
# capture the toolkit's log.
set(BP_HOST_DIR ${CMAKE_CURRENT_LIST_DIR}/../../NewtModule/tests)
bp_test(toad_plugin_tests GUI MAIN TIMEOUT 600
  SOURCES ${BP_HOST_DIR}/plugin_test_main.cpp
          ${BP_HOST_DIR}/host_fakes.cpp
          ${CMAKE_CURRENT_LIST_DIR}/toad_photo.cpp
          ${CMAKE_CURRENT_LIST_DIR}/toad_plugin_test.cpp
  LIBS PatCommonGui bp_host_services_fakes ${CMAKE_DL_LIBS})
target_include_directories(toad_plugin_tests PRIVATE ${BP_HOST_DIR} ${CMAKE_SOURCE_DIR}/src/Panelkit/tests)
add_dependencies(toad_plugin_tests FireBellyModule YellowBellyModule)
