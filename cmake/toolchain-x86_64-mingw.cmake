# Cross-compiles for 64-bit Windows (x86_64) with Debian's mingw-w64: the
# board-model programs and the driver of the Wine suite (preset "windows64").
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(LUMIVEX_WIN64 ON)
set(LUMIVEX_WINDRES /usr/bin/x86_64-w64-mingw32-windres CACHE FILEPATH "windres of the x86_64 build")
