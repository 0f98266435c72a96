# varnel_gtest_suites(TARGET [PROPERTIES name value ...]): registers the GoogleTest program
# TARGET with CTest, one test for each of its test suites.
#
# A test process under the sanitizers costs about a third of a CPU-second to start and end
# (the shadow memory, the libraries, the leak check at exit), more than most of our test cases
# take: run one case to a process, the starts were two thirds of the tests' CPU time. A suite
# runs in one process, so its cases share those costs; the suites still run in parallel.
#
# The cases of the list in tests/root/root_tests.cmake are tests of their own, labelled
# "root" (`ctest -L root`), and their suites run without them.
#
# The build lists the program's cases (--gtest_list_tests) into TARGET.gtest-list; CTest
# reads that list when it runs (cmake/gtest_suites_ctest.cmake). Every test writes its
# GoogleTest report to Testing/gtest/<test>.xml of the build folder, and the test program's
# main (tests/test_main.cpp) the progress of its cases to <test>.progress beside it, where
# scripts/run-ctest.py finds the cases that failed, skipped, crashed, were cut by time or did
# not run. The reports of all programs share that folder, so a suite's name is a suite of one
# program only: configuring fails on a name that two programs' sources give a suite.
set(VARNEL_GTEST_SUITES_DIR ${CMAKE_CURRENT_LIST_DIR})

# varnel_gtest_list(TARGET): the build of the GoogleTest program TARGET lists its cases into
# TARGET.gtest-list of the current binary folder, the folder its tests run in, where
# scripts/run-ctest.py looks for the list by the program's file name (the target's name).
function(varnel_gtest_list target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.gtest-list")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${target}> -DLIST_FILE=${list_file}
      -P ${VARNEL_GTEST_SUITES_DIR}/gtest_list.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
endfunction()

# The case lists come with the build, too late to stop a duplicate name before CTest runs, so
# the suite names are read from the program's sources: the first argument of each TEST,
# TEST_F, TEST_P, TYPED_TEST and TYPED_TEST_P, one to a line, as the tests write them. The name
# of a parameterised suite counts without its prefix, a typed one without its number: two
# programs with such suites of one name are refused too.
function(varnel_check_suite_names target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(suites "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
    file(STRINGS "${source}" lines
      REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)" match "${line}")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite IN LISTS suites)
    get_property(owner GLOBAL PROPERTY "VARNEL_SUITE_OF_${suite}")
    if(owner)
      message(SEND_ERROR "The test suite ${suite} is a suite of both ${owner} and ${target}: its "
        "report (Testing/gtest/${suite}.xml) would be either's. Rename it in one of them.")
    else()
      set_property(GLOBAL PROPERTY "VARNEL_SUITE_OF_${suite}" ${target})
    endif()
  endforeach()
endfunction()

# varnel_gtest_ctest_file(TARGET FILE REPORTS PROPERTIES): writes FILE, which CTest reads to
# make the tests of the GoogleTest program TARGET (cmake/gtest_suites_ctest.cmake), their
# reports going to the folder REPORTS, their properties the list PROPERTIES.
function(varnel_gtest_ctest_file target ctest_file reports properties)
  # Each property value is one list element here; the bracket keeps its text as it is.
  file(GENERATE OUTPUT ${ctest_file} CONTENT
"set(varnel_target [==[${target}]==])
set(varnel_executable [==[$<TARGET_FILE:${target}>]==])
set(varnel_list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}.gtest-list]==])
set(varnel_working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(varnel_reports [==[${reports}]==])
set(varnel_properties [==[${properties}]==])
include([==[${VARNEL_GTEST_SUITES_DIR}/gtest_suites_ctest.cmake]==])
")
endfunction()

function(varnel_gtest_suites target)
  cmake_parse_arguments(S "" "" "PROPERTIES" ${ARGN})
  varnel_check_suite_names(${target})
  varnel_gtest_list(${target})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  varnel_gtest_ctest_file(${target} ${ctest_file} "${PROJECT_BINARY_DIR}/Testing/gtest" "${S_PROPERTIES}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
