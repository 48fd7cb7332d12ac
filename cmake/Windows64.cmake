# x86_64 Windows build (preset "windows64"): the board-model variant of both
# programs, built from the same sources as the i686 executables, and the Wine
# suite that drives them (tests/wine). Our machines run no 32-bit code, so this
# is the build that native 64-bit Wine can run. Both programs link our own
# runtime, as the shipped ones do, so the suite runs its entry point (the
# static constructors, the GUI command line, the exit code); only the driver
# keeps mingw's runtime.

add_link_options(-static -static-libgcc -static-libstdc++)

lumivex_compile_resources(LUMIVEX_RES_OBJ coff)
add_custom_target(lumivex_resources ALL DEPENDS ${LUMIVEX_RES_OBJ})

file(GLOB WIN_MODEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win_model/*.cpp)
set(WIN_LIBS user32 gdi32 advapi32 shell32 version kernel32)
include(${CMAKE_SOURCE_DIR}/cmake/WinRuntime.cmake)

lumivex_windows_program(lumivex_model ${LUMIVEX_PROGRAM_SOURCES} ${WIN_MODEL_SOURCES}
    ${ADAPTER_MODEL_SOURCES} ${LUMIVEX_RES_OBJ})
target_compile_definitions(lumivex_model PRIVATE LUMIVEX_BOARD_MODEL=1)
add_dependencies(lumivex_model lumivex_resources)

lumivex_windows_program(uninstaller ${UNINSTALLER_PROGRAM_SOURCES})
include(${CMAKE_SOURCE_DIR}/cmake/WineHardware.cmake)

# The Wine suite's driver: a console program of ours, run under the same Wine.
# It computes the palettes it expects with the program's own curve code.
file(GLOB WINE_DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.cpp)
add_executable(wine_driver ${WINE_DRIVER_SOURCES}
    ${CMAKE_SOURCE_DIR}/correction/curves.cpp ${CMAKE_SOURCE_DIR}/correction/power.cpp
    ${CMAKE_SOURCE_DIR}/correction/settings.cpp
    ${CMAKE_SOURCE_DIR}/adapter/extended_registers.cpp
    ${CMAKE_SOURCE_DIR}/platform/win_model/ports.cpp
    ${CMAKE_SOURCE_DIR}/platform/win_model/board_file.cpp ${ADAPTER_MODEL_SOURCES})
target_include_directories(wine_driver PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(wine_driver PRIVATE ${WIN_LIBS})

# The suite through CTest: a fixture makes the prefix and the display, each
# case runs the driver once (one at a time: they share the screen), and the
# cleanup ends what the fixture started.
enable_testing()
set(WINE_SUITE ${CMAKE_SOURCE_DIR}/tests/wine/suite.sh)
set(WINE_CASES single_instance quit_code tray_menu dialog_opens_on dialog_opens_off_switch_on_ok
    steps_and_cancel typing reset_and_radios video_companion_reload display_changes about_box
    uninstaller_silent uninstaller_answered_no uninstaller_answered_yes_then_no)
set(WINE_GERMAN_CASES german uninstaller_german)

add_test(NAME wine.prepare COMMAND bash ${WINE_SUITE} prepare ${CMAKE_BINARY_DIR})
set_tests_properties(wine.prepare PROPERTIES FIXTURES_SETUP wine TIMEOUT 1200 RESOURCE_LOCK wine)
add_test(NAME wine.finish COMMAND bash ${WINE_SUITE} finish ${CMAKE_BINARY_DIR})
set_tests_properties(wine.finish PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 180 RESOURCE_LOCK wine)

# The x86_64 programs run our entry point only while they link our runtime.
add_test(NAME wine.x86_64.own_runtime COMMAND bash ${WINE_SUITE} own-runtime ${CMAKE_BINARY_DIR})

function(lumivex_wine_case name programs language)
    add_test(NAME ${name} COMMAND bash ${WINE_SUITE} run ${CMAKE_BINARY_DIR} ${ARGN}
        ${programs} ${language})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine
        TIMEOUT 300)
endfunction()

# The i686 executables (preset "windows") run too where 32-bit Wine exists.
execute_process(COMMAND bash ${WINE_SUITE} can-run-i686 RESULT_VARIABLE WINE_NO_I686
    OUTPUT_QUIET ERROR_QUIET)
set(WINE_PROGRAM_SETS x86_64 ${CMAKE_BINARY_DIR})
if(WINE_NO_I686 EQUAL 0)
    list(APPEND WINE_PROGRAM_SETS i686 ${CMAKE_SOURCE_DIR}/build/windows)
endif()
while(WINE_PROGRAM_SETS)
    list(POP_FRONT WINE_PROGRAM_SETS arch programs)
    foreach(case IN LISTS WINE_CASES)
        lumivex_wine_case(wine.${arch}.${case} ${programs} "" ${case})
    endforeach()
    foreach(case IN LISTS WINE_GERMAN_CASES)
        lumivex_wine_case(wine.${arch}.${case} ${programs} de_DE ${case})
    endforeach()
endwhile()

# The driver's hook library that reads lumivex's popup menu inside lumivex.
add_library(wine_menu_reader SHARED ${CMAKE_SOURCE_DIR}/tests/wine/menu_reader/menu_reader.cpp)
set_target_properties(wine_menu_reader PROPERTIES PREFIX "")
target_link_libraries(wine_menu_reader PRIVATE user32)
add_dependencies(wine_driver wine_menu_reader)
include(${CMAKE_SOURCE_DIR}/cmake/WinePlayer.cmake)
