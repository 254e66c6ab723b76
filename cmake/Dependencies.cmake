# Every outside library comes from Debian's packages (scripts/install-deps).
set(CMAKE_AUTOMOC OFF)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
# Web views: a real browser engine (platform/webengine, a module loaded at run time), drawn by
# Qt Quick's software renderer.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets Quick)
# The image picker's camera: the machine's video inputs (platform/packages).
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
find_package(PkgConfig REQUIRED)
# Debian's cpp-httplib is a compiled library: its .pc file carries the defines that fix the class layout.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# OpenCV's -dev packages for these modules ship no CMake or pkg-config files: find them directly.
find_path(OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATH_SUFFIXES opencv4)
find_library(OPENCV_CORE_LIB opencv_core)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc)
find_library(OPENCV_OBJDETECT_LIB opencv_objdetect)
if(OPENCV_INCLUDE_DIR AND OPENCV_CORE_LIB AND OPENCV_IMGPROC_LIB AND OPENCV_OBJDETECT_LIB)
  add_library(tingxi_opencv INTERFACE)
  target_include_directories(tingxi_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
  target_link_libraries(tingxi_opencv INTERFACE ${OPENCV_OBJDETECT_LIB} ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB})
endif()

if(TINGXI_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TINGXI_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
