# Packs the staged folder (STAGE/FOLDER) into ZIP: its members in a fixed order, each with the
# same permissions and the time of SOURCE_DATE_EPOCH in UTC, so that every clone and folder of
# one source gives the same bytes. Run by the build: cmake -DSOURCE_DIR=... -DSTAGE=...
# -DFOLDER=... -DZIP=... -P zip.cmake
set(CPACK_KESTRUM_SOURCE_DIR ${SOURCE_DIR})
include(${SOURCE_DIR}/cmake/source_date_epoch.cmake)
set(ENV{TZ} UTC)
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)

set(members kestrum.exe LICENSE.txt README.txt)
set(paths "")
foreach(member ${members})
  file(CHMOD ${STAGE}/${FOLDER}/${member} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND paths ${FOLDER}/${member})
endforeach()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=${stamp} UTC"
                        -- ${paths}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
