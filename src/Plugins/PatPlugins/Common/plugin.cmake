# Plugin interfaces, the implementation template's helpers and the marking
# dialogs with their widgets.
target_sources(PatCommonGui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DlgMakePattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DlgStrikingAreas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtractionWidgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PatPluginSupport.cpp)

# The icon of the plugins' compare-view command, found beside the programs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/bitmaps/searchagain.bmp
               ${BP_BIN_DIR}/bitmaps/searchagain.bmp COPYONLY)
