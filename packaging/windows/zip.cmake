# Packs the staged folder (STAGE/FOLDER) into ZIP (packaging/windows/zip.py): its members in a
# fixed order, each with the time of SOURCE_DATE_EPOCH (the last commit's, by default), so that
# every clone and folder of one source gives the same bytes. Run by the build:
# cmake -DSOURCE_DIR=... -DPYTHON=... -DSTAGE=... -DFOLDER=... -DZIP=... -P zip.cmake
set(CPACK_KESTRUM_SOURCE_DIR ${SOURCE_DIR})
include(${SOURCE_DIR}/cmake/source_date_epoch.cmake)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip.py ${ZIP} ${FOLDER}
                        ${STAGE}/${FOLDER} kestrum.exe LICENSE.txt README.txt
                COMMAND_ERROR_IS_FATAL ANY)
