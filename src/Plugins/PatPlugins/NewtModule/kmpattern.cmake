# The newt pattern class; headless, also built into the scripting module.
target_sources(NewtCore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KMPattern.cpp)

if(BP_BUILD_TESTS)
  bp_test(newt_pattern_tests SANITIZE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/kmpattern_test.cpp
    LIBS NewtCore)
endif()
