# Only the console's pure parts: the fuzz target never reaches the terminal or the run-time.
add_library(console_line_input STATIC
  ${PROJECT_SOURCE_DIR}/src/console/cp437.cpp
  ${PROJECT_SOURCE_DIR}/src/console/key_decoder.cpp
  ${PROJECT_SOURCE_DIR}/src/console/line_editor.cpp
  ${PROJECT_SOURCE_DIR}/src/console/screen.cpp)
target_include_directories(console_line_input PUBLIC ${PROJECT_SOURCE_DIR}/src)

kestrum_fuzz_target(line_input_fuzz ${CMAKE_CURRENT_LIST_DIR}/line_input_fuzz.cpp
                    console_line_input)
