# What `make install` puts in place (component "program"): the program and its manual page,
# compressed as man expects it. The package adds the files Debian asks of every package
# (cmake/packaging.cmake).
include(GNUInstallDirs)

find_program(GZIP_EXECUTABLE gzip REQUIRED)

# Compresses `input` to `output` as man and Debian expect, built by the target `target`. -n: no
# name and no time stamp, so the same file compresses to the same bytes.
function(kestrum_gzip target input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${input} > ${output}
                     DEPENDS ${input}
                     COMMENT "Compressing ${input}")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The page names the version from project().
configure_file(doc/kestrum.1.in ${PROJECT_BINARY_DIR}/kestrum.1 @ONLY)
set(KESTRUM_MANUAL_PAGE ${PROJECT_BINARY_DIR}/kestrum.1.gz)
kestrum_gzip(kestrum_manual ${PROJECT_BINARY_DIR}/kestrum.1 ${KESTRUM_MANUAL_PAGE})

install(TARGETS kestrum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The installed program without the compilers' version notes (.comment), which strip keeps
# and nothing reads.
find_program(OBJCOPY_EXECUTABLE NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
install(CODE "execute_process(COMMAND ${OBJCOPY_EXECUTABLE} --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestrum\"
  COMMAND_ERROR_IS_FATAL ANY)" COMPONENT program)
install(FILES ${KESTRUM_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
