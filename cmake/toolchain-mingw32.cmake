# Cross compile for Windows x86 (32-bit) with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(WENDMOOR_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
