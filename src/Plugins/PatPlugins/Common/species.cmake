# Species hook and the automatic outline estimation from an animal mask.
# Its images are the drawable image cImage, whose header is free of toolkit
# headers, so this stays headless.
target_sources(PatCommon PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ContourEstimation.cpp)
target_link_libraries(PatCommon PUBLIC Image)
