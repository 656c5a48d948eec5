# Standard headers nearly every file includes, and GoogleTest: each build parses them once for the
# libraries and once for the test programs, into a precompiled header, where every file would
# parse them again (the README's "Build speed" says what that saves). Such a header holds only
# for the compile settings it was made with; the libraries share theirs (clang only), as do the
# test programs (see vork_test_settings).
set(VORK_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <memory> <new>
  <string> <string_view> <vector>)
set(VORK_TEST_PCH_HEADERS ${VORK_PCH_HEADERS}
  <gtest/gtest.h> <filesystem> <fstream> <functional> <map> <set> <sstream>)

# One library per folder: every .cpp in the folder and its subfolders belongs to it, except
# those under app/ (the folder's programs). Includes name the folder of the header
# ("i32/mfs.h"), so the project root is the include root.
# Usage: vork_library(name DEPS dep1 dep2 ...)
function(vork_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/app/")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
    # The first library (host, which every later one links) makes the precompiled header. Not
    # with gcc: its optimiser then reports the standard headers' inlined code as ours (false
    # -Warray-bounds in std::string); test code, not optimised, keeps its header.
    get_property(pch_library GLOBAL PROPERTY VORK_PCH_LIBRARY)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      if(pch_library)
        target_precompile_headers(${name} REUSE_FROM ${pch_library})
      else()
        target_precompile_headers(${name} PRIVATE ${VORK_PCH_HEADERS})
        set_property(GLOBAL PROPERTY VORK_PCH_LIBRARY ${name})
      endif()
    endif()
  else()
    add_library(${name} INTERFACE)  # a folder that holds only headers so far
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
endfunction()

# Pixel loops under the fuzz targets' coverage keep their edge counters but report no
# comparisons: theirs are of coordinates, loop bounds and pixels, which no input byte steers, and
# a call out for each comparison of each pixel costs far more than the loop's own work, in the
# fuzzer and in the test programs of the same build. Usage, from the folder of the files:
# vork_pixel_loops(file1.cpp file2.cpp ...)
function(vork_pixel_loops)
  if(VORK_FUZZ)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
  endif()
endfunction()

# The compile settings of test code, which vork_test_main (tests/CMakeLists.txt) and every test
# program share, and with them the precompiled header that vork_test_main makes.
function(vork_test_settings name)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Test code itself needs no optimiser and no line tables (the libraries under test keep their
  # level, and in the sanitizer build their line tables): it compiles much faster without. A
  # sanitizer's report still names each test function in its stack, and a failed check its
  # file and line.
  target_compile_options(${name} PRIVATE -O0 -g0)
  # gcc warns of a test class whose fixture lives in an unnamed namespace once the file is
  # included, as a batch of a unity build includes it; in a file compiled alone it does not.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_compile_definitions(${name} PRIVATE
    VORK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORK_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# Both presets build in batches (CMAKE_UNITY_BUILD): a test program's files by 32, a library's by
# sixteen. So a name one file keeps to itself (unnamed namespace, static) must not be used by
# another file of the same library or test program: a new file moves the batch boundaries after
# it, and two files that never met may meet. Such a clash shows as a redefinition or an ambiguous
# call in a Unity/unity_N_cxx.cxx; mend it by renaming the file-local name in one of the two
# files, nothing else.
# A unity build links its batches last to first, which would turn a test program's whole run
# around: the sources go in by batches last to first (the first batch the short one), each in
# its own order, so that the link puts the files back in order.
function(vork_unity_in_order out srcs size)
  set(${out} ${srcs} PARENT_SCOPE)
  if(NOT CMAKE_UNITY_BUILD OR NOT size)
    return()
  endif()
  list(LENGTH srcs count)
  math(EXPR first "(${count} - 1) % ${size} + 1")
  set(ordered)
  set(at 0)
  set(n ${first})
  while(at LESS count)
    list(SUBLIST srcs ${at} ${n} batch)
    list(PREPEND ordered ${batch})
    math(EXPR at "${at} + ${n}")
    set(n ${size})
  endwhile()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# Test files go in batches of 32: a test file is small beside the headers and the test library
# code each batch compiles again.
set(VORK_TEST_BATCH 32)

# One GoogleTest program per test folder: every .cpp in it and its subfolders.
# Usage: vork_test(name DEPS lib1 lib2 ... [LABELS label ...] [OWN_PCH]); scripts/test runs the
# label "e2e" (runs of the real game program) in the sanitizer build only. A program that adds
# compile definitions or options of its own cannot use the shared precompiled header (clang
# stops, gcc warns and parses everything): OWN_PCH gives it one of its own.
function(vork_test name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vork_unity_in_order(ordered "${srcs}" ${VORK_TEST_BATCH})
  add_executable(${name} ${ordered})
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VORK_TEST_BATCH})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vork_test_main GTest::gmock)
  vork_test_settings(${name})
  if(ARG_OWN_PCH)
    target_precompile_headers(${name} PRIVATE ${VORK_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM vork_test_main)
  endif()
  # The test presets run everything on SDL's dummy video and sound drivers.
  set(props)
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ${props}
    DISCOVERY_TIMEOUT 60)
  # ctest runs each test in a process of its own; the program must also pass run whole, all its
  # tests in one process, where what one test leaves behind can break another. In the declared
  # order, so a CI result repeats; try other orders by hand with --gtest_shuffle. Not the e2e
  # program: each of its tests starts the real game anyway. With VORK_TEST_PARTS above 1 (the
  # sanitizer build, where a process costs most to start) the whole run is split among that
  # many processes, every Nth test to each, which can run side by side.
  # ctest starts the costliest runs first, so that the biggest program does not start last
  # and run alone; a program's size stands in for its time.
  list(LENGTH srcs cost)
  if(NOT "e2e" IN_LIST ARG_LABELS)
    if(VORK_TEST_PARTS GREATER 1)
      math(EXPR last "${VORK_TEST_PARTS} - 1")
      foreach(i RANGE ${last})
        math(EXPR n "${i} + 1")
        set(part ${name}.whole${n}of${VORK_TEST_PARTS})
        add_test(NAME ${part} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${part} PROPERTIES LABELS whole COST ${cost}
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${VORK_TEST_PARTS};GTEST_SHARD_INDEX=${i}")
      endforeach()
    else()
      add_test(NAME ${name}.whole COMMAND ${name}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.whole PROPERTIES LABELS whole COST ${cost})
    endif()
  endif()
endfunction()
