# The newt pattern plugin, bin/NewtModule.so, and its test host.
bp_plugin(NewtModule PATTERN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NewtModule.cpp
  LIBS PatCommonGui NewtCore)
bp_default_settings(${CMAKE_CURRENT_LIST_DIR}/defaultxml/KM.xml)

if(BP_BUILD_TESTS)
  bp_test(plugin_tests GUI MAIN TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/plugin_test_main.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/host_fakes.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/newt_photo.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/plugin_exports_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/plugin_host_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/pattern_creation_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/marking_dialog_test.cpp
    LIBS PatCommonGui NewtCore bp_host_services_fakes ${CMAKE_DL_LIBS})
  add_dependencies(plugin_tests NewtModule)
  # The test host is the "program" here: its resources lie beside it.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/../Common/plugin/bitmaps/searchagain.bmp
                 ${CMAKE_BINARY_DIR}/tests/bitmaps/searchagain.bmp COPYONLY)
endif()
