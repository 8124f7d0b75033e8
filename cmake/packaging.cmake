# `make package`: a Debian package of the release program, kestrum_<version>_<arch>.deb, with
# /usr/bin/kestrum, the compressed manual page and the files Debian asks of every package.
set(KESTRUM_MAINTAINER "Kestrum maintainers <maintainers@kestrum.example>"
    CACHE STRING "The package's maintainer, as Debian writes it: name <address>")

set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
kestrum_gzip(kestrum_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog})
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT package)
# Lintian's false positives on this package, each with its reason.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kestrum COMPONENT package)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Kestrum asks for two vectors in the plane, each as a whole-number magnitude\n"
       "and a direction in whole degrees, adds them in its own 40-bit floating-point\n"
       "arithmetic and reports the resultant's length and its direction ratio. It\n"
       "owns the terminal for its run: a line editor with recall keys, a break key,\n"
       "a run-time error line and fixed exit statuses. Without a terminal it reads\n"
       "the answers from standard input.")
set(CPACK_PACKAGE_CONTACT ${KESTRUM_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTRUM_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the binary itself (dpkg-shlibdeps); the static program has none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The same bytes from every pack of one source: the time stamps from the last commit.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
set(CPACK_KESTRUM_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
