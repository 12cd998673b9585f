# The turned rectangle and the rectangle marking of the toads: headless, like
# the curved-region marking beside it.
target_sources(PatCommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TurnedRect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RectRegionExtractor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RectRegionZoomedWidgetAlgorithm.cpp)

if(BP_BUILD_TESTS)
  bp_test(rectangle_tests SANITIZE
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/turned_rect_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/rect_region_test.cpp
    LIBS PatCommon)
endif()
