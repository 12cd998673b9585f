# The image script language with its commands and the built-in newt script,
# and the newt's automatic outline.
target_sources(NewtCore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImageTransformation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewtScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KMSpeciesAlgorithm.cpp)
target_link_libraries(NewtCore PUBLIC ImageCore)

if(BP_BUILD_TESTS)
  bp_test(script_tests SANITIZE
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/script_language_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/script_commands_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/newt_outline_test.cpp
    LIBS NewtCore)
endif()

# The command that shows an image, with the window the plugin hooks in: a
# test of its own with a display.
if(BP_BUILD_TESTS)
  bp_test(script_gui_tests GUI
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/script_show_test.cpp
    LIBS NewtCore Image wx_iface)
endif()
