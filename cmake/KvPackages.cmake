# The libraries of the system the program builds on; the main build and the
# fuzz build both take them from here, so a library added for one is there
# for the other.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# The same library's line interface, for decoding into chosen rows and
# encoding from strips.
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
pkg_check_modules(AV REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale)
