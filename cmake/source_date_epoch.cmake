# Loaded by cpack (CPACK_PROJECT_CONFIG_FILE): the package's time stamps, of its files and of
# its members, are SOURCE_DATE_EPOCH, so that two packs of one source give the same bytes. The
# environment's value wins; by default it is the time of the last commit, and outside a git
# tree (an unpacked archive) the time of the changelog's latest entry.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(source ${CPACK_KESTRUM_SOURCE_DIR})
set(epoch "")
execute_process(COMMAND git -C ${source} rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE failed)
if(NOT failed)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${source}" source_path)
  if(top STREQUAL source_path)
    execute_process(COMMAND git -C ${source} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  execute_process(COMMAND dpkg-parsechangelog -l ${source}/packaging/changelog -STimestamp
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
