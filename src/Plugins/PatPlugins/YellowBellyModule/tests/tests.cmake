# Tests of both toad modules: the pattern classes headless, the real plugin
# libraries through the newt's test host.
bp_test(toad_pattern_tests SANITIZE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/toad_pattern_test.cpp
  LIBS YellowBellyCore)
