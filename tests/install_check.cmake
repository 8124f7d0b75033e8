# `make install` and `make uninstall` on this build, through the script they run: the stripped
# program and the compressed manual page land under DESTDIR and PREFIX where users and man look
# for them, and uninstall leaves no file behind, nor a folder that install made, and says so
# when there was nothing to remove.
# Run as: cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DDESTDIR=... -P install_check.cmake
set(prefix /usr)
file(REMOVE_RECURSE ${DESTDIR})
file(MAKE_DIRECTORY ${DESTDIR})

function(run_install_script action)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR}
                          bash ${SOURCE_DIR}/tools/install.sh ${action} ${BUILD_DIR} ${prefix}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${action} failed (${result}):\n${output}")
  endif()
  set(script_output "${output}" PARENT_SCOPE)
endfunction()

run_install_script(install)
set(root ${DESTDIR}${prefix})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${DESTDIR}/*)
set(expected bin/kestrum share/man/man1/kestrum.1.gz)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}; expected: ${expected}")
endif()

execute_process(COMMAND readelf -S ${root}/bin/kestrum OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.symtab")
  message(FATAL_ERROR "the installed program is not stripped")
endif()
if(sections MATCHES "\\.comment")
  message(FATAL_ERROR "the installed program keeps its .comment section")
endif()

execute_process(COMMAND gzip -dc ${root}/share/man/man1/kestrum.1.gz OUTPUT_VARIABLE page
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the manual page is not a gzip file")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"
                BUGS AUTHORS COPYRIGHT)
  if(NOT page MATCHES "\\.SH \"?${section}")
    message(FATAL_ERROR "the manual page has no ${section} section")
  endif()
endforeach()

# man finds the page by name in the installed tree.
find_program(MAN man)
if(MAN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANPATH=${root}/share/man ${MAN} -w kestrum
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT found STREQUAL "${root}/share/man/man1/kestrum.1.gz")
    message(FATAL_ERROR "man -w kestrum gives '${found}' (${result})")
  endif()
endif()

run_install_script(uninstall)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${DESTDIR}/*)
if(left)
  message(FATAL_ERROR "left after uninstall: ${left}")
endif()
if(NOT script_output MATCHES "Removed the folder install made: ${root}\n")
  message(FATAL_ERROR "uninstall did not say it removed ${root}:\n${script_output}")
endif()
# DESTDIR itself was there before the install: it stays.
if(NOT IS_DIRECTORY ${DESTDIR})
  message(FATAL_ERROR "uninstall removed ${DESTDIR}, which install did not make")
endif()
run_install_script(uninstall)
if(NOT script_output MATCHES "Nothing to remove: kestrum is not installed under ${root}")
  message(FATAL_ERROR "an uninstall with nothing installed said:\n${script_output}")
endif()
