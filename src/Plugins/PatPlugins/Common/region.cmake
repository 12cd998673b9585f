# Point statistics, the triangle rasterizer and the region model with its
# curved-region extractor. The region model keeps its images as the drawable
# image cImage (the editing algorithm hands them to the widgets as they are);
# Image.h carries no toolkit header, so the framework core stays headless.
target_sources(PatCommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Extractor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurvedRegionExtractor.cpp)
target_link_libraries(PatCommon PUBLIC Image)

if(BP_BUILD_TESTS)
  bp_test(region_tests SANITIZE
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/statistics_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/simrender_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/extractor_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/curved_extractor_test.cpp
    LIBS PatCommon)
endif()
