# Interaction algorithms of the marking: mouse-controlled algorithms, the
# zoomed-widget algorithm with its metadata, the curved-region editor, the
# belly-image algorithm and the action recorder are headless (PatCommon);
# the mouse-controlled widget and the belly-image painter need the toolkit.
target_sources(PatCommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MouseControlledImageAlgorithm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZoomedWidgetAlgorithm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZoomedWidgetAlgorithmRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurvedRegionZoomedWidgetAlgorithm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StomImageAlgorithm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_geometry.cpp)

target_sources(PatCommonGui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MouseControlledImageWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StomImagePainter.cpp)

if(BP_BUILD_TESTS)
  bp_test(interaction_tests SANITIZE
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/recorder_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/zoomed_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/curved_region_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/stom_image_test.cpp
    LIBS PatCommon)
  bp_test(interaction_gui_tests GUI
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/widget_test.cpp
    LIBS PatCommonGui)
endif()
