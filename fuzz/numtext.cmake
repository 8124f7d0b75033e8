kestrum_fuzz_target(text_to_whole_fuzz ${CMAKE_CURRENT_LIST_DIR}/text_to_whole_fuzz.cpp
                    kestrum_numtext)
