# What `make install` puts in place (component "program"): the program and its manual page,
# compressed as man expects it. The package adds the files Debian asks of every package
# (cmake/packaging.cmake).
include(GNUInstallDirs)

# The page names the version from project().
configure_file(doc/kestrum.1.in ${PROJECT_BINARY_DIR}/kestrum.1 @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(KESTRUM_MANUAL_PAGE ${PROJECT_BINARY_DIR}/kestrum.1.gz)
# -n: no name and no time stamp, so the same page compresses to the same bytes.
add_custom_command(OUTPUT ${KESTRUM_MANUAL_PAGE}
                   COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${PROJECT_BINARY_DIR}/kestrum.1
                           > ${KESTRUM_MANUAL_PAGE}
                   DEPENDS ${PROJECT_BINARY_DIR}/kestrum.1
                   COMMENT "Compressing the manual page")
add_custom_target(kestrum_manual ALL DEPENDS ${KESTRUM_MANUAL_PAGE})

install(TARGETS kestrum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${KESTRUM_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
