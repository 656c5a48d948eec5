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
  else()
    add_library(${name} INTERFACE)  # a folder that holds only headers so far
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest program per test folder: every .cpp in it and its subfolders.
# Usage: vork_test(name DEPS lib1 lib2 ... [LABELS label ...]); scripts/test runs the label
# "e2e" (runs of the real game program) in the sanitizer build only.
function(vork_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vork_test_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Test code itself needs no optimiser (the libraries under test keep theirs); it compiles
  # much faster without.
  target_compile_options(${name} PRIVATE -O0)
  target_compile_definitions(${name} PRIVATE
    VORK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORK_BINARY_DIR="${PROJECT_BINARY_DIR}")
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
  # program: each of its tests starts the real game anyway.
  if(NOT "e2e" IN_LIST ARG_LABELS)
    add_test(NAME ${name}.whole COMMAND ${name}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.whole PROPERTIES LABELS whole)
  endif()
endfunction()
