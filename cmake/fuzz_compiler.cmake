# The fuzz build's compiler, read as the fuzz preset's toolchain file: the one given at the first
# configure (tools/configure.sh passes a CXX that is a clang), or CXX when it is a clang (CMake
# takes it itself), else the newest clang++ on PATH, version 16 or later, whose libFuzzer runtime
# is installed. Plain clang++ counts when its own version is high enough.
if(CMAKE_CXX_COMPILER)
  return()
endif()
if(DEFINED ENV{CXX} AND NOT "$ENV{CXX}" STREQUAL "")
  execute_process(COMMAND $ENV{CXX} --version OUTPUT_VARIABLE _kestrum_cxx_version
                  ERROR_QUIET RESULT_VARIABLE _kestrum_cxx_failed)
  if(NOT _kestrum_cxx_failed AND _kestrum_cxx_version MATCHES "clang")
    return()
  endif()
endif()

set(_kestrum_min_clang 16)
set(_kestrum_best_major 0)
set(_kestrum_names clang++)
foreach(major RANGE ${_kestrum_min_clang} 40)
  list(APPEND _kestrum_names clang++-${major})
endforeach()
foreach(name ${_kestrum_names})
  unset(_kestrum_candidate)
  find_program(_kestrum_candidate ${name} NO_CACHE)
  if(NOT _kestrum_candidate)
    continue()
  endif()
  execute_process(COMMAND ${_kestrum_candidate} -dumpversion OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  string(REGEX MATCH "^[0-9]+" major "${version}")
  if(failed OR NOT major OR major LESS _kestrum_min_clang OR NOT major GREATER _kestrum_best_major)
    continue()
  endif()
  execute_process(COMMAND ${_kestrum_candidate} -print-resource-dir OUTPUT_VARIABLE resources
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB_RECURSE runtime "${resources}/lib/*libclang_rt.fuzzer*.a")
  if(runtime)
    set(_kestrum_best_major ${major})
    set(CMAKE_CXX_COMPILER ${_kestrum_candidate})
  endif()
endforeach()
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "The fuzz build needs clang++ ${_kestrum_min_clang} or later with its "
                      "libFuzzer runtime (make check installs clang-16 and libclang-rt-16-dev), "
                      "or CXX naming one")
endif()
