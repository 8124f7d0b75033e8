# `make install` and `make uninstall` on this build, through the script they run: the stripped
# program and the compressed manual page land under DESTDIR and PREFIX where users and man look
# for them, with the record that uninstall reads; uninstall, which needs no build, leaves no file
# and none of the folders that install made, keeps a folder that was there before, and says so
# when there is nothing to remove.
# Run as: cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DDESTDIR=... -P install_check.cmake
set(prefix /usr)
file(REMOVE_RECURSE ${DESTDIR})
file(MAKE_DIRECTORY ${DESTDIR})

# Runs the script with its arguments; its output in `output`.
function(run_install_script)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR}
                          bash ${SOURCE_DIR}/tools/install.sh ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# A folder of the prefix that holds another program's file before the install.
set(root ${DESTDIR}${prefix})
file(WRITE ${root}/bin/other "another program\n")

run_install_script(install ${BUILD_DIR} ${prefix})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${DESTDIR}/*)
set(expected bin/kestrum bin/other share/kestrum/installed.txt share/man/man1/kestrum.1.gz)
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

# Uninstall is given no build.
run_install_script(uninstall ${prefix})
if(NOT output MATCHES "-- Removed: ${root}/bin/kestrum\n"
   OR NOT output MATCHES "-- Removed: ${root}/share/man/\n")
  message(FATAL_ERROR "uninstall did not say what it removed:\n${output}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${DESTDIR} ${DESTDIR}/*)
if(NOT left STREQUAL "usr;usr/bin;usr/bin/other")
  message(FATAL_ERROR "left after uninstall: ${left}")
endif()

run_install_script(uninstall ${prefix})
if(NOT output STREQUAL "-- Nothing to remove: Kestrum is not installed in ${root}\n")
  message(FATAL_ERROR "uninstall with nothing installed: ${output}")
endif()
