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
# GoogleTest report to Testing/gtest/<test>.xml of the build folder, where
# scripts/run-ctest.py finds the cases that failed or skipped.
set(VARNEL_GTEST_SUITES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(varnel_gtest_suites target)
  cmake_parse_arguments(S "" "" "PROPERTIES" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.gtest-list")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${target}> -DLIST_FILE=${list_file}
      -P ${VARNEL_GTEST_SUITES_DIR}/gtest_list.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  # Each property value is one list element here; the bracket keeps its text as it is.
  file(GENERATE OUTPUT ${ctest_file} CONTENT
"set(varnel_target [==[${target}]==])
set(varnel_executable [==[$<TARGET_FILE:${target}>]==])
set(varnel_list_file [==[${list_file}]==])
set(varnel_working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(varnel_reports [==[${PROJECT_BINARY_DIR}/Testing/gtest]==])
set(varnel_properties [==[${S_PROPERTIES}]==])
include([==[${VARNEL_GTEST_SUITES_DIR}/gtest_suites_ctest.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
