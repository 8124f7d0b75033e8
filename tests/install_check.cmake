# Installs the build into a scratch prefix and checks that the program and its manual page land
# where users look for them. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/kestrum share/man/man1/kestrum.1)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ ${PREFIX}/share/man/man1/kestrum.1 page)
foreach(section NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS" EXAMPLES)
  if(NOT page MATCHES "\\.SH \"?${section}")
    message(FATAL_ERROR "the manual page has no ${section} section")
  endif()
endforeach()
