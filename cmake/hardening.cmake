# The release program's hardening: a stack protector, fortified C library calls and control-flow
# protection in every object of the program (KESTRUM_PROGRAM_COMPILE_OPTIONS, for src/), and a
# static position-independent link with full RELRO (KESTRUM_STATIC_LINK_OPTIONS), so that the
# address space is randomised and the relocated data is read-only before main runs; the Windows
# program's own form of it below. The
# sanitizer builds link as the sanitizers need and leave all of it out.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(KESTRUM_PROGRAM_COMPILE_OPTIONS "")
set(KESTRUM_STATIC_LINK_OPTIONS "")
if(KESTRUM_SANITIZE OR KESTRUM_FUZZ)
  return()
endif()

# The checkout's folder stays out of the program, which is then the same from every folder (the
# error locations hash only the source file's base name). The sanitizer builds keep full paths
# for their reports and debuggers.
set(file_prefix_map -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
# WebAssembly has no return address on the memory the program writes, no fortified C library and
# no ELF link to harden: of all this the web build keeps only the folder out of its output.
if(EMSCRIPTEN)
  list(APPEND KESTRUM_PROGRAM_COMPILE_OPTIONS ${file_prefix_map})
  return()
endif()

# A Windows program (PE, the windows preset) has no ELF link options: it is linked static (the C
# and C++ run times and the thread library inside, so that it imports only system libraries),
# with a relocatable image loaded at a random address anywhere in the 64-bit space (ASLR with
# high-entropy addresses), its data not executable (NX) and a stack protector, whose guard and
# failure routine come from the compiler's libssp, which the flag links in. The linker leaves
# out the time in the header, so that the same source gives the same bytes, and the symbols and
# debugging sections that the run-time libraries bring (the program is shipped as it is built).
# The C library's fortified calls would need libssp throughout, and the program makes almost
# none.
if(WIN32)
  list(APPEND KESTRUM_PROGRAM_COMPILE_OPTIONS -fstack-protector-strong ${file_prefix_map})
  # Every program of the build links the program's objects, the tests too.
  add_link_options(-fstack-protector-strong)
  set(KESTRUM_STATIC_LINK_OPTIONS -static LINKER:--dynamicbase
      LINKER:--high-entropy-va LINKER:--nxcompat LINKER:--no-insert-timestamp LINKER:--strip-all)
  return()
endif()

# -fPIE, not the -fPIC that CMake gives static libraries: every object ends in the executable.
list(APPEND KESTRUM_PROGRAM_COMPILE_OPTIONS -fPIE -fstack-protector-strong)
# Level 3 where the compiler and the C library have it; the C library falls back to 2 by
# itself. It needs the optimiser, so builds without it go without.
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
list(APPEND KESTRUM_PROGRAM_COMPILE_OPTIONS "$<${optimised}:-U_FORTIFY_SOURCE>"
     "$<${optimised}:-D_FORTIFY_SOURCE=3>")
check_cxx_compiler_flag(-fcf-protection KESTRUM_HAS_CF_PROTECTION)
if(KESTRUM_HAS_CF_PROTECTION)
  list(APPEND KESTRUM_PROGRAM_COMPILE_OPTIONS -fcf-protection)
endif()

set(CMAKE_REQUIRED_FLAGS -fPIE)
check_linker_flag(CXX -static-pie KESTRUM_HAS_STATIC_PIE)
unset(CMAKE_REQUIRED_FLAGS)
if(KESTRUM_HAS_STATIC_PIE)
  set(KESTRUM_STATIC_LINK_OPTIONS -static-pie)
else()
  message(WARNING "The toolchain cannot link -static-pie: the program is linked -static, "
                  "at fixed addresses")
  set(KESTRUM_STATIC_LINK_OPTIONS -static)
endif()
list(APPEND KESTRUM_STATIC_LINK_OPTIONS LINKER:-z,relro LINKER:-z,now)

list(APPEND KESTRUM_PROGRAM_COMPILE_OPTIONS ${file_prefix_map})
