# Our own runtime in place of the C runtime, for the programs of both Windows
# builds: the i686 executables for the Windows 95 family and the x86_64
# board-model executables that the Wine suite runs, so the suite runs the same
# entry point the shipped programs have. platform/win_runtime holds the entry
# point and the routines the compiler calls; the standard-library pieces that
# the board model's containers need come from an archive, so only that build
# takes them. libgcc only supplies arithmetic helpers and the stack probe,
# which scripts/check_pe.sh disassembles with everything else.
set(WIN_RUNTIME ${CMAKE_SOURCE_DIR}/platform/win_runtime)

# Nothing unwinds (one thread, no exceptions), so i386 needs no unwind tables.
# x86_64 keeps them: there the calling convention asks for a function table
# entry of every function that calls another or uses the stack, and the
# system's exception dispatch walks the stack with them.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(WIN_RUNTIME_UNWIND_OPTIONS "")
else()
    set(WIN_RUNTIME_UNWIND_OPTIONS -fno-asynchronous-unwind-tables)
endif()

add_library(win_runtime_library STATIC ${WIN_RUNTIME}/allocation.cpp ${WIN_RUNTIME}/tree.cpp)
target_compile_options(win_runtime_library PRIVATE -fno-exceptions -fno-rtti
    ${WIN_RUNTIME_UNWIND_OPTIONS})
target_include_directories(win_runtime_library PRIVATE ${CMAKE_SOURCE_DIR})

# Links target with our runtime, the system's DLLs of WIN_LIBS and libgcc only.
function(lumivex_link_without_crt target)
    target_sources(${target} PRIVATE ${WIN_RUNTIME}/entry.cpp ${WIN_RUNTIME}/memory.cpp)
    # One thread and no exceptions: statics need no guard.
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics
        ${WIN_RUNTIME_UNWIND_OPTIONS})
    target_link_options(${target} PRIVATE -nostartfiles -nodefaultlibs)
    target_link_libraries(${target} PRIVATE win_runtime_library ${WIN_LIBS} gcc)
endfunction()

# A GUI program of either Windows build from the given sources, on our runtime.
function(lumivex_windows_program target)
    add_executable(${target} WIN32 ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${WIN_LIBS})
    lumivex_link_without_crt(${target})
endfunction()
