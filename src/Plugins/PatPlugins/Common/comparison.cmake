# The pattern comparison with its parameters and transform enumeration, and
# the colour-to-binary thresholding methods.
target_sources(PatCommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ComparisonEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompareParameters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformIterator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PatternComparer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thresholding.cpp)

if(BP_BUILD_TESTS)
  bp_test(comparison_tests SANITIZE
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/transform_iterator_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/comparer_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/thresholding_test.cpp
    LIBS PatCommon)
  bp_test(comparison_thread_tests SANITIZE TSAN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/comparison_thread_test.cpp
    LIBS PatCommon)
endif()
