# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the POSIX thread model,
# which std::thread and std::mutex need). Programs run here under Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAPE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAPE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAPE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAPE_MINGW_PREFIX}-windres)

# Headers and libraries from the MinGW tree (and that prefix) only, never from the host's /usr/include or /usr/lib.
set(CMAKE_FIND_ROOT_PATH /usr/${TAPE_MINGW_PREFIX})
# The libraries scripts/windows-deps builds, when given: an environment variable, so that the projects CMake makes
# to try a compile see it too.
if(DEFINED ENV{TAPE_WINDOWS_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH "$ENV{TAPE_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TAPE_WINE wine)
if(TAPE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TAPE_WINE}")
endif()
