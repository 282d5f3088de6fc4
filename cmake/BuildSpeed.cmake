# How the tree builds fast on a small machine: ccache shared by every checkout, line-table
# debug information, test code without optimisation, and precompiled headers for the
# library and Qt headers nearly every file includes.

# ccache shared by every checkout of the tree: paths below the source folder are hashed
# relative to it and the build folder is not hashed, so a fresh clone beside a built one
# (CI's, or a second work tree) finds the objects already compiled. The sloppiness is what
# ccache needs to cache compilations that use a precompiled header (no file here uses
# __DATE__ or __TIME__; a header changed during a build is rebuilt by the next one anyway).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(BRINDO_CCACHE env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${BRINDO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${BRINDO_CCACHE})
endif()

# Line tables are enough for backtraces, gdb's "where" and the sanitizers' reports; full
# debug information makes objects four times larger and costs a quarter of the compile and
# most of the link time. A Debug build (BUILD_TYPE=Debug scripts/build.sh) has it all.
string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_RELWITHDEBINFO "${CMAKE_C_FLAGS_RELWITHDEBINFO}")
string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")

# Test code is compiled without optimisation: it drives the optimised program code and runs
# little of its own, and -O0 halves its compile time (more than that under the sanitizers).
set(BRINDO_TEST_CODE_OPTIONS -O0)

# Precompiled headers: the standard library and Qt headers that most files include (parsing
# them is about half of a file's compile time). A precompiled header is only used with the
# same macro definitions it was made with (gcc says so with -Winvalid-pch, which CMake adds:
# a warning here), so targets whose definitions differ each make their own; no definition
# may hold a path, or a checkout could not use another's header from ccache. BRINDO_PCH=OFF
# builds without, to prove every file includes what it uses.
# Under a precompiled header gcc 12 no longer treats the standard library's inlined string
# copies as system code and reports its known false -Warray-bounds and -Wstringop-overflow
# on string concatenation (std::string(a) + "b"); BRINDO_PCH=OFF builds keep them.
option(BRINDO_PCH "Precompile the common standard library and Qt headers" ON)
set(BRINDO_PCH_HEADERS
  <algorithm> <functional> <map> <memory> <string> <string_view> <vector>
  <QApplication> <QImage> <QPainter> <QPointer> <QWidget>)

# brindo_precompile_headers(<target> [REUSE_FROM <target>] [EXTRA <header>...])
function(brindo_precompile_headers target)
  if(NOT BRINDO_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "REUSE_FROM" "EXTRA" ${ARGN})
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${BRINDO_PCH_HEADERS} ${P_EXTRA})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()
