# Every third-party library comes from Debian's packages (scripts/bootstrap.sh).
find_package(PkgConfig REQUIRED)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base adv)
add_library(wx_iface INTERFACE)   # CMake 3.25 has no imported wx target
target_include_directories(wx_iface SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_iface INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_iface INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_iface INTERFACE ${wxWidgets_LIBRARIES})

find_package(OpenCV 4.6 REQUIRED COMPONENTS core imgproc imgcodecs)
add_library(opencv_iface INTERFACE)
target_include_directories(opencv_iface SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(opencv_iface INTERFACE opencv_core opencv_imgproc opencv_imgcodecs)

find_path(VIGRA_INCLUDE_DIR vigra/impex.hxx REQUIRED)   # no CMake config, no .pc
find_library(VIGRA_IMPEX_LIBRARY vigraimpex REQUIRED)
add_library(vigra_iface INTERFACE)
target_include_directories(vigra_iface SYSTEM INTERFACE ${VIGRA_INCLUDE_DIR})
add_library(vigraimpex_iface INTERFACE)
target_link_libraries(vigraimpex_iface INTERFACE vigra_iface ${VIGRA_IMPEX_LIBRARY})

find_package(Boost 1.74 REQUIRED CONFIG COMPONENTS program_options filesystem system date_time locale thread)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(nlohmann_json 3.11 REQUIRED)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
find_package(ODBC REQUIRED)
find_package(Threads REQUIRED)

set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "")
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter Development.Module NumPy)
find_package(Boost 1.74 REQUIRED CONFIG COMPONENTS python311)

if(BP_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BP_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
