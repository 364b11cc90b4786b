# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads flavour, so that
# std::thread works) against the libraries that `./build.sh windows` builds into its cache:
#   <cache>/prefix   Qt (Core, Gui, Widgets, Test), qpdf, libxlsxwriter, libjpeg, GoogleTest
# The cache is $FOLIOSCOPE_WINDOWS_CACHE, by default ~/.cache/folioscope-windows. Qt's host tools
# (moc, rcc, uic) come from the host's own Qt 6 in /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

if(DEFINED ENV{FOLIOSCOPE_WINDOWS_CACHE} AND NOT "$ENV{FOLIOSCOPE_WINDOWS_CACHE}" STREQUAL "")
  set(FOLIOSCOPE_WINDOWS_CACHE "$ENV{FOLIOSCOPE_WINDOWS_CACHE}")
else()
  set(FOLIOSCOPE_WINDOWS_CACHE "$ENV{HOME}/.cache/folioscope-windows")
endif()
set(FOLIOSCOPE_WINDOWS_PREFIX "${FOLIOSCOPE_WINDOWS_CACHE}/prefix")

# Headers and libraries only from the MinGW sysroot and the cache; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} "${FOLIOSCOPE_WINDOWS_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${FOLIOSCOPE_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the cross-built libraries only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${FOLIOSCOPE_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Qt's build-time tools run on the host.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Test discovery and ctest run the Windows executables under Wine, with their DLLs on the path.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
