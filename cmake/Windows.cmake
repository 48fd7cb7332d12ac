# i686 Windows build: GUI-subsystem executables for every system of the Windows
# 95 family, importing only the system's own DLLs.

# The x86_64 build for the Wine suite's screenshots is a build of its own.
if(LUMIVEX_WIN64)
    include(${CMAKE_SOURCE_DIR}/cmake/Windows64.cmake)
    return()
endif()

# The 486 with its FPU is the oldest processor those systems run on: no newer
# instruction, and floating point on the x87 unit.
add_compile_options(-march=i486 -mtune=i586 -mfpmath=387)
add_link_options(-static -static-libgcc -static-libstdc++ -mwindows
    -Wl,--major-os-version,4,--minor-os-version,0
    -Wl,--major-subsystem-version,4,--minor-subsystem-version,0)

lumivex_compile_resources(LUMIVEX_RES_OBJ coff)
add_custom_target(lumivex_resources ALL DEPENDS ${LUMIVEX_RES_OBJ})

# Port primitives: the processor's own in/out/cli/sti, which the Windows 95
# family lets applications use (platform/win9x).
file(GLOB WIN9X_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win9x/*.cpp)

set(WIN_LIBS user32 gdi32 advapi32 shell32 version kernel32)

# No C runtime: the first release of Windows 95 ships none, and the static one
# brings newer instructions (cmake/WinRuntime.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/WinRuntime.cmake)

if(EXISTS ${LUMIVEX_ENTRY})
    lumivex_windows_program(lumivex ${LUMIVEX_PROGRAM_SOURCES} ${WIN9X_SOURCES} ${LUMIVEX_RES_OBJ})
    add_dependencies(lumivex lumivex_resources)
else()
    # No entry point yet: compile every program source that exists.
    add_library(lumivex_objects OBJECT ${LUMIVEX_PROGRAM_SOURCES} ${WIN9X_SOURCES}
        ${CMAKE_SOURCE_DIR}/platform/host/empty.cpp)
    target_include_directories(lumivex_objects PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# The board that the Wine suite serves to these programs from outside.
include(${CMAKE_SOURCE_DIR}/cmake/WineHardware.cmake)

if(EXISTS ${UNINSTALLER_ENTRY})
    lumivex_windows_program(uninstaller ${UNINSTALLER_PROGRAM_SOURCES})
else()
    add_library(uninstaller_objects OBJECT ${UNINSTALLER_PROGRAM_SOURCES}
        ${CMAKE_SOURCE_DIR}/platform/host/empty.cpp)
    target_include_directories(uninstaller_objects PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# The curves on the x87 (tests/x87, bench/x87): the shipped curve sources with
# the same flags and runtime as the programs, in a test program that checks
# them over their whole domain under Wine (tests/x87/run.sh) and a benchmark
# program. They sit in build/windows/x87, apart from the files a user copies.
set(X87_CURVE_SOURCES ${CMAKE_SOURCE_DIR}/correction/curves.cpp
    ${CMAKE_SOURCE_DIR}/correction/power.cpp ${CMAKE_SOURCE_DIR}/correction/settings.cpp)
foreach(program curves_check palette_rounds)
    if(program STREQUAL "curves_check")
        set(source ${CMAKE_SOURCE_DIR}/tests/x87/curves_check.cpp)
    else()
        set(source ${CMAKE_SOURCE_DIR}/bench/x87/palette_rounds.cpp)
    endif()
    lumivex_windows_program(x87_${program} ${source} ${X87_CURVE_SOURCES})
    set_target_properties(x87_${program} PROPERTIES OUTPUT_NAME ${program}
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/x87)
endforeach()

enable_testing()
add_test(NAME x87.curves COMMAND bash ${CMAKE_SOURCE_DIR}/tests/x87/run.sh
    ${CMAKE_BINARY_DIR}/x87/curves_check.exe)
set_tests_properties(x87.curves PROPERTIES TIMEOUT 600)

include(${CMAKE_SOURCE_DIR}/cmake/WinePlayer.cmake)
