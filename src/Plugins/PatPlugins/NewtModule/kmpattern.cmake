# The newt pattern class; headless, also built into the scripting module.
target_sources(NewtCore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KMPattern.cpp)

if(BP_BUILD_TESTS)
  bp_test(newt_pattern_tests SANITIZE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/kmpattern_test.cpp
    LIBS NewtCore)
endif()

bp_benchmark(bench_comparison
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/bench_comparison.cpp
  LIBS NewtCore Threads::Threads)
if(TARGET bench_comparison)
  # The plain reference comparison of the tests is the yardstick.
  target_include_directories(bench_comparison PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common/comparison/tests)
endif()
