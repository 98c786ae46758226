# What the Windows build adds, included by the top-level CMakeLists when cross-building with MinGW-w64
# (scripts/windows): the libraries come from the prefix scripts/windows-deps builds, and the build's programs run
# under Wine (the build's code pages, the tests) with that prefix's DLLs and MinGW's runtime found through WINEPATH.
set(TAPE_WINDOWS_PREFIX "$ENV{TAPE_WINDOWS_PREFIX}" CACHE PATH "The libraries scripts/windows-deps built")
if(NOT EXISTS "${TAPE_WINDOWS_PREFIX}/.complete")
  message(FATAL_ERROR "No Windows libraries in '${TAPE_WINDOWS_PREFIX}': run scripts/windows-deps and give its "
                      "prefix in the environment variable TAPE_WINDOWS_PREFIX")
endif()
set(TAPE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the programs run in")
# A folder holding the compiled zh_CN.UTF-8 locale (for LOCPATH). When set, every test runs a second time with
# Wine as a Chinese Windows: ANSI code page 936 (GBK), system messages in Chinese.
set(TAPE_CHINESE_LOCALE_DIR "" CACHE PATH "Folder holding the compiled zh_CN.UTF-8 locale")
find_program(TAPE_WINE wine REQUIRED)

# The folders of the DLLs a program of this build loads: the prefix's, and MinGW's C++ and thread runtimes.
set(TAPE_WINDOWS_DLL_DIRS "${TAPE_WINDOWS_PREFIX}/bin")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll} OUTPUT_VARIABLE dll_path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}")
    message(FATAL_ERROR "MinGW-w64 has no ${dll}")
  endif()
  get_filename_component(dll_dir "${dll_path}" DIRECTORY)
  list(APPEND TAPE_WINDOWS_DLL_DIRS "${dll_dir}")
endforeach()
list(REMOVE_DUPLICATES TAPE_WINDOWS_DLL_DIRS)
set(wine_path "")
foreach(dir IN LISTS TAPE_WINDOWS_DLL_DIRS)
  string(REPLACE "/" "\\" dir "Z:${dir}")
  string(APPEND wine_path "${dir};")
endforeach()

# run_under_wine PROGRAM ARGS...: the emulator of this build, for its custom commands and tests.
configure_file("${CMAKE_CURRENT_LIST_DIR}/run_under_wine.in" "${CMAKE_BINARY_DIR}/run_under_wine" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/run_under_wine")
