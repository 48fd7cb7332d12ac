# x86_64 Windows build (preset "windows64"): both programs from the same
# sources, with the same real port primitives, as the shipped i686 ones, and
# the Wine suite (tests/wine). The suite runs the shipped i686 executables of
# build/windows under Wine's WoW64 mode; this build's lumivex.exe gives the
# screenshots, since nothing is drawn in a 32-bit process there. Both
# programs link our own runtime, as the shipped ones do; only the driver keeps
# mingw's runtime.

add_link_options(-static -static-libgcc -static-libstdc++)

lumivex_compile_resources(LUMIVEX_RES_OBJ coff)
add_custom_target(lumivex_resources ALL DEPENDS ${LUMIVEX_RES_OBJ})

file(GLOB WIN9X_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win9x/*.cpp)
set(WIN_LIBS user32 gdi32 advapi32 shell32 version kernel32)
include(${CMAKE_SOURCE_DIR}/cmake/WinRuntime.cmake)

lumivex_windows_program(lumivex ${LUMIVEX_PROGRAM_SOURCES} ${WIN9X_SOURCES} ${LUMIVEX_RES_OBJ})
add_dependencies(lumivex lumivex_resources)

lumivex_windows_program(uninstaller ${UNINSTALLER_PROGRAM_SOURCES})
include(${CMAKE_SOURCE_DIR}/cmake/WineHardware.cmake)

# The Wine suite's driver: a console program of ours, run under the same Wine.
# It computes the palettes it expects with the program's own curve code.
file(GLOB WINE_DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.cpp)
add_executable(wine_driver ${WINE_DRIVER_SOURCES}
    ${CMAKE_SOURCE_DIR}/correction/curves.cpp ${CMAKE_SOURCE_DIR}/correction/power.cpp
    ${CMAKE_SOURCE_DIR}/correction/settings.cpp
    ${CMAKE_SOURCE_DIR}/adapter/extended_registers.cpp ${ADAPTER_MODEL_SOURCES})
target_include_directories(wine_driver PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(wine_driver PRIVATE ${WIN_LIBS})

# The suite through CTest: a fixture makes the prefix and the display, each
# case runs the driver once (one at a time: they share the screen), and the
# cleanup ends what the fixture started.
enable_testing()
set(WINE_SUITE ${CMAKE_SOURCE_DIR}/tests/wine/suite.sh)
set(WINE_CASES single_instance quit_code tray_menu dialog_opens_on dialog_opens_off_switch_on_ok
    steps_and_cancel typing reset_and_radios video_companion_reload display_changes about_box
    probe_start_up chip_id first_register_access start_up_palettes blanking unknown_access
    uninstaller_silent uninstaller_answered_no uninstaller_answered_yes_then_no)
set(WINE_GERMAN_CASES german uninstaller_german)
# The cases that take screenshots, run once more with this build's programs.
set(WINE_PICTURE_CASES dialog_opens_on dialog_opens_off_switch_on_ok steps_and_cancel
    display_changes about_box)

add_test(NAME wine.prepare COMMAND bash ${WINE_SUITE} prepare ${CMAKE_BINARY_DIR})
set_tests_properties(wine.prepare PROPERTIES FIXTURES_SETUP wine TIMEOUT 1200 RESOURCE_LOCK wine)
add_test(NAME wine.finish COMMAND bash ${WINE_SUITE} finish ${CMAKE_BINARY_DIR})
set_tests_properties(wine.finish PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 180 RESOURCE_LOCK wine)

# Both builds' programs run our entry point only while they link our runtime.
add_test(NAME wine.own_runtime COMMAND bash ${WINE_SUITE} own-runtime ${CMAKE_BINARY_DIR})

function(lumivex_wine_case name arch case language)
    add_test(NAME ${name} COMMAND bash ${WINE_SUITE} run ${CMAKE_BINARY_DIR} ${arch} ${case}
        ${language})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine
        TIMEOUT 300)
endfunction()

foreach(case IN LISTS WINE_CASES)
    lumivex_wine_case(wine.i686.${case} i686 ${case} "")
endforeach()
foreach(case IN LISTS WINE_GERMAN_CASES)
    lumivex_wine_case(wine.i686.${case} i686 ${case} de_DE)
endforeach()
foreach(case IN LISTS WINE_PICTURE_CASES)
    lumivex_wine_case(wine.x86_64.${case} x86_64 ${case} "")
endforeach()

include(${CMAKE_SOURCE_DIR}/cmake/WinePlayer.cmake)
