# Cross-building for Windows with Debian's MinGW-w64 compiler, for the
# triple NAMESCORE_MINGW_TRIPLE that the toolchain file including this sets
# (package g++-mingw-w64-<arch>-posix).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_CXX_COMPILER ${NAMESCORE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NAMESCORE_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW-w64 tree only; programs from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${NAMESCORE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
