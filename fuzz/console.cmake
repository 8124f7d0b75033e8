# The console's pure layer alone: the fuzz target never reaches the terminal or the run-time.
kestrum_fuzz_target(line_input_fuzz ${CMAKE_CURRENT_LIST_DIR}/line_input_fuzz.cpp
                    kestrum_console_core)
