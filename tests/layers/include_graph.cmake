# Reads the #include lines of every source file under SOURCE_DIR (src/) and fails on an arrow
# between modules that is not one of the intended ones, so that a wrong include is caught by the
# build's tests rather than by a reviewer. Run with: cmake -DSOURCE_DIR=<src> -P include_graph.cmake
#
# A file's module is the folder it sits in under src/ (console/core is a module of its own); an
# include names the module of its first folder ("real/real.h" is real's, "console/core/key.h" the
# console core's), and one without a folder is the including module's own header.
cmake_minimum_required(VERSION 3.25)

# What each module may include besides itself.
set(allowed_app numtext console real runtime)
set(allowed_numtext real runtime)
set(allowed_console console_core runtime platform)
set(allowed_console_core)
set(allowed_real runtime)
set(allowed_runtime platform)
set(allowed_platform)
set(modules app numtext console console_core real runtime platform)

# The platform alone includes the system's headers (the web build replaces it): every other
# module includes only the C++ library's own headers, and the compiler's intrinsics.
set(system_modules platform)
set(system_header "<([^>]+\\.h|sys/[^>]+|csignal)>")
set(compiler_header "<[a-z0-9]*intrin\\.h>")

function(module_of_path path out)
  if(path MATCHES "^console/core/")
    set(${out} console_core PARENT_SCOPE)
  elseif(path MATCHES "^([a-z_]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(failures "")
foreach(file ${files})
  module_of_path(${file} from)
  if(NOT from IN_LIST modules)
    string(APPEND failures "\n  ${file}: not in any module (${modules})")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      module_of_path(${header} to)
      if(to STREQUAL "" OR to STREQUAL from)
        continue()
      endif()
      if(NOT to IN_LIST modules)
        string(APPEND failures "\n  ${file}: includes \"${header}\" of no module")
      elseif(to STREQUAL "platform" AND NOT header MATCHES "^platform/[a-z_]+\\.h$")
        # Above the platform only its interface is known, never a platform's own files.
        string(APPEND failures "\n  ${file}: includes \"${header}\", not the platform's interface")
      elseif(NOT to IN_LIST allowed_${from})
        string(APPEND failures "\n  ${file}: ${from} -> ${to} (\"${header}\") is not an arrow")
      endif()
    elseif(NOT from IN_LIST system_modules AND line MATCHES "${system_header}")
      set(system_include ${CMAKE_MATCH_1})
      if(NOT line MATCHES "${compiler_header}")
        string(APPEND failures
               "\n  ${file}: ${from} must not depend on the system (<${system_include}>)")
      endif()
    endif()
  endforeach()
endforeach()

# The platform: its interface in include/platform/, and each platform a folder beside it with a
# file of each interface header's name; no source file of the platform outside those folders.
file(GLOB interface_headers RELATIVE ${SOURCE_DIR}/platform/include/platform
     ${SOURCE_DIR}/platform/include/platform/*.h)
file(GLOB platform_entries RELATIVE ${SOURCE_DIR}/platform ${SOURCE_DIR}/platform/*)
set(platform_folders "")
foreach(entry ${platform_entries})
  if(IS_DIRECTORY ${SOURCE_DIR}/platform/${entry})
    if(NOT entry STREQUAL "include")
      list(APPEND platform_folders ${entry})
    endif()
  elseif(entry MATCHES "\\.(h|cpp)$")
    string(APPEND failures "\n  platform/${entry}: a source file outside the platform folders")
  endif()
endforeach()
foreach(folder ${platform_folders})
  foreach(header ${interface_headers})
    string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
    if(NOT EXISTS ${SOURCE_DIR}/platform/${folder}/${source})
      string(APPEND failures "\n  platform/${folder}/: no ${source} for platform/${header}")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Include lines that break the module layers:${failures}")
endif()
list(LENGTH files count)
message(STATUS "include graph: ${count} files, every arrow intended; platforms: ${platform_folders}")
