# Linux build: the programs on the simulated Windows 95 and the simulated board.

if(LUMIVEX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The fuzzing build (preset "fuzz", clang only): the simulator and the program
# parts under test carry libFuzzer's coverage; the harnesses link its driver.
if(LUMIVEX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

# The simulated board.
add_library(adapter_model STATIC ${ADAPTER_MODEL_SOURCES} ${ADAPTER_RENDERER_SOURCES}
    ${CMAKE_SOURCE_DIR}/platform/host/empty.cpp)
target_include_directories(adapter_model PUBLIC ${CMAKE_SOURCE_DIR})

# The simulated Windows 95.
file(GLOB SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sim/*.cpp)
add_library(win32sim STATIC ${SIM_SOURCES})
target_include_directories(win32sim PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(win32sim PUBLIC adapter_model)
# Pictures: PNG files through libpng, and the characters the system's bitmap
# font lacks (Thai, Chinese) rasterised by FreeType from Debian's fonts, which
# scripts/setup.sh installs. Linux only: the Windows programs link none of it.
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
target_link_libraries(win32sim PRIVATE PNG::PNG Freetype::Freetype)
find_file(LUMIVEX_THAI_FONT Loma.ttf PATHS /usr/share/fonts/truetype/tlwg NO_DEFAULT_PATH)
find_file(LUMIVEX_CJK_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH)
foreach(font LUMIVEX_THAI_FONT LUMIVEX_CJK_FONT)
    if(NOT ${font})
        message(WARNING "${font}: not found; run scripts/setup.sh (pictures show boxes instead)")
        set(${font} "")
    endif()
endforeach()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/sim/font.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    LUMIVEX_THAI_FONT="${LUMIVEX_THAI_FONT}" LUMIVEX_CJK_FONT="${LUMIVEX_CJK_FONT}")

# The fuzzing build holds the harnesses and what they test, nothing else.
if(LUMIVEX_FUZZ)
    add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz-harnesses)
    return()
endif()

# lumivex's resources: compiled by windres, embedded in the program, read back
# by the simulator's resource loader.
lumivex_compile_resources(LUMIVEX_RES res)
set(LUMIVEX_RES_CPP ${CMAKE_BINARY_DIR}/resources/lumivex_res.cpp)
add_custom_command(
    OUTPUT ${LUMIVEX_RES_CPP}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${LUMIVEX_RES} -DOUTPUT=${LUMIVEX_RES_CPP}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${LUMIVEX_RES} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "embedding lumivex.res"
    VERBATIM)

# Program code as object libraries, so that nothing (static registrations
# among it) is dropped by the linker in tests and programs alike.
add_library(lumivex_core OBJECT ${LUMIVEX_PROGRAM_SOURCES} ${LUMIVEX_RES_CPP})
target_include_directories(lumivex_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumivex_core PUBLIC win32sim)

add_library(uninstaller_core OBJECT ${UNINSTALLER_PROGRAM_SOURCES}
    ${CMAKE_SOURCE_DIR}/platform/host/empty.cpp)
target_include_directories(uninstaller_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(uninstaller_core PUBLIC win32sim)

# The hosts' own code: parsing of options and session files (no simulator in
# it, so a fuzzer can take it alone), and lumivex's session runner with the
# committed default sessions built in.
add_library(host_parsing STATIC ${CMAKE_SOURCE_DIR}/platform/host/options.cpp
    ${CMAKE_SOURCE_DIR}/platform/host/picture_folder.cpp
    ${CMAKE_SOURCE_DIR}/platform/host/session_parse.cpp)
target_include_directories(host_parsing PUBLIC ${CMAKE_SOURCE_DIR})
set(SESSION_FILES ${CMAKE_SOURCE_DIR}/sessions/default.session
    ${CMAKE_SOURCE_DIR}/sessions/few-colours.session)
set(SESSIONS_CPP ${CMAKE_BINARY_DIR}/sessions/sessions.cpp)
add_custom_command(
    OUTPUT ${SESSIONS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SESSIONS_CPP}
            -DNAMES=kDefaultSession,kFewColoursSession
            -DINPUTS=${CMAKE_SOURCE_DIR}/sessions/default.session,${CMAKE_SOURCE_DIR}/sessions/few-colours.session
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${SESSION_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "embedding the default sessions"
    VERBATIM)
add_library(lumivex_session OBJECT ${CMAKE_SOURCE_DIR}/platform/host/session.cpp ${SESSIONS_CPP})
target_link_libraries(lumivex_session PUBLIC win32sim host_parsing)

# The programs, hosted on the simulated machine.
add_executable(lumivex ${CMAKE_SOURCE_DIR}/platform/host/lumivex_host.cpp)
target_link_libraries(lumivex PRIVATE lumivex_core lumivex_session)
if(EXISTS ${UNINSTALLER_ENTRY})
    add_executable(uninstaller ${CMAKE_SOURCE_DIR}/platform/host/uninstaller_host.cpp)
    target_link_libraries(uninstaller PRIVATE uninstaller_core host_parsing)
    # The machine folder's soak run (scripts/soak.sh), never part of the tests.
    add_executable(machine_soak ${CMAKE_SOURCE_DIR}/soak/machine_soak.cpp)
    target_link_libraries(machine_soak PRIVATE win32sim)
    target_compile_definitions(machine_soak PRIVATE LUMIVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(machine_soak lumivex uninstaller)
endif()

# Tests: one executable per folder under tests/. The folder decides what it
# links: the simulator alone, the board alone, the uninstaller, or lumivex.
file(GLOB test_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir IN LISTS test_dirs)
    if(NOT IS_DIRECTORY ${dir})
        continue()
    endif()
    get_filename_component(name ${dir} NAME)
    # tests/wine is the Wine suite's driver, a Windows program (cmake/Windows64.cmake);
    # tests/x87 the i686 curve check (cmake/Windows.cmake).
    if(name STREQUAL "wine" OR name STREQUAL "x87")
        continue()
    endif()
    file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT test_sources)
        continue()
    endif()
    add_executable(test_${name} ${test_sources})
    if(name STREQUAL "sim")
        target_link_libraries(test_${name} PRIVATE win32sim)
    elseif(name STREQUAL "adapter_model")
        target_link_libraries(test_${name} PRIVATE adapter_model)
    elseif(name STREQUAL "uninstaller")
        target_link_libraries(test_${name} PRIVATE uninstaller_core)
    elseif(name STREQUAL "host")
        # The hosts' parsers and session runner in process, and the built
        # hosts themselves as the user starts them.
        target_link_libraries(test_${name} PRIVATE lumivex_core lumivex_session)
        add_dependencies(test_${name} lumivex uninstaller)
    else()
        target_link_libraries(test_${name} PRIVATE lumivex_core)
    endif()
    target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(test_${name} PRIVATE
        LUMIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LUMIVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # The simulator's tests run both hosts on machine folders.
    if(name STREQUAL "sim" AND TARGET uninstaller)
        add_dependencies(test_${name} lumivex uninstaller)
    endif()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES TIMEOUT 120 ENVIRONMENT "LUMIVEX_TEST=1")
endforeach()

# Small programs of the repository (generators of committed data files).
file(GLOB tool_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
foreach(src IN LISTS tool_sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endforeach()
# The board's pictures of a session played under Wine draw as the simulator's.
target_link_libraries(board_pictures PRIVATE win32sim)

# Benchmarks: built with the project, run by hand (not part of the tests).
file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(LUMIVEX_BENCH AND bench_sources)
    find_package(benchmark REQUIRED)
    add_executable(lumivex_bench ${bench_sources})
    target_link_libraries(lumivex_bench PRIVATE lumivex_core benchmark::benchmark)
    # The palette against the power floor, round by round, as the i686 build
    # measures it under Wine (the same source, cmake/Windows.cmake).
    add_executable(palette_rounds ${CMAKE_SOURCE_DIR}/bench/x87/palette_rounds.cpp)
    target_link_libraries(palette_rounds PRIVATE lumivex_core)
endif()
