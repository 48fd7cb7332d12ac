# The session player (tests/wine/player): plays a session file on the real
# lumivex under Wine and prints the simulator's transcript of it, for
# `scripts/run.sh --wine` and `scripts/compare.sh`. It parses sessions with
# the simulator host's own parser, and reads the tooltip and the padlock inside
# lumivex with its probe library.
# In the i686 build they go to wine-tools/, beside the suite's launcher, apart
# from the programs that scripts/check_pe.sh checks; the shipped program is
# played by the i686 player under WoW64.
add_executable(wine_player ${CMAKE_SOURCE_DIR}/tests/wine/player/player.cpp
    ${CMAKE_SOURCE_DIR}/tests/wine/driver.cpp
    ${CMAKE_SOURCE_DIR}/platform/host/session_parse.cpp
    ${CMAKE_SOURCE_DIR}/platform/host/options.cpp)
target_include_directories(wine_player PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(wine_player PRIVATE ${WIN_LIBS})

add_library(wine_probe SHARED ${CMAKE_SOURCE_DIR}/tests/wine/player/probe.cpp)
set_target_properties(wine_probe PROPERTIES PREFIX "")
target_link_libraries(wine_probe PRIVATE user32 gdi32 shell32)
# The programs run with the suite's board library (wine_launch --into), which
# also reads the popup menu inside lumivex.
add_dependencies(wine_player wine_probe wine_launch)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686")
    target_link_options(wine_player PRIVATE -mconsole)
    set_target_properties(wine_player wine_probe PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/wine-tools)
    # The hook procedure by its plain name, as GetProcAddress asks for it.
    target_link_options(wine_probe PRIVATE -Wl,--kill-at)
    return()
endif()

# Every committed session and 20 generated ones, played on the simulator and
# on the shipped i686 lumivex.exe under Wine's WoW64 mode, and compared
# (scripts/compare.sh). The seed is fixed, so a difference reruns;
# `scripts/compare.sh --shipped --generate N --seed S` runs others.
add_test(NAME compare.sessions
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/compare.sh --shipped --generate 20 --seed 1)
set_tests_properties(compare.sessions PROPERTIES RESOURCE_LOCK wine TIMEOUT 1500)
