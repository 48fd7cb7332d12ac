# The Wine suite's test side that goes into the programs (tests/wine/hardware):
# wine_hardware.dll, the graphics board with the simulated board model
# compiled in, and wine_launch.exe, which loads it into a program before its
# entry point. Built for each Windows build's architecture into wine-tools/,
# apart from the programs (scripts/check_pe.sh checks every .exe of the build
# folder itself).
set(WINE_TOOLS_DIR ${CMAKE_BINARY_DIR}/wine-tools)
set(WINE_HARDWARE ${CMAKE_SOURCE_DIR}/tests/wine/hardware)

add_library(wine_hardware SHARED ${WINE_HARDWARE}/main.cpp ${WINE_HARDWARE}/ports.cpp
    ${WINE_HARDWARE}/board_files.cpp ${WINE_HARDWARE}/win32u_answers.cpp
    ${ADAPTER_MODEL_SOURCES})
set_target_properties(wine_hardware PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${WINE_TOOLS_DIR})
target_include_directories(wine_hardware PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(wine_hardware PRIVATE user32 gdi32 kernel32)

add_executable(wine_launch ${WINE_HARDWARE}/launch.cpp)
set_target_properties(wine_launch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WINE_TOOLS_DIR})
target_link_options(wine_launch PRIVATE -mconsole)
add_dependencies(wine_launch wine_hardware)

# A program that makes accesses the board cannot serve (tests/wine's case
# unknown_access).
add_executable(wine_port_probe ${WINE_HARDWARE}/port_probe.cpp)
set_target_properties(wine_port_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WINE_TOOLS_DIR})
target_link_options(wine_port_probe PRIVATE -mconsole)
