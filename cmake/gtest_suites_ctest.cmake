# Read by CTest for each GoogleTest program (the file varnel_gtest_suites generates sets the
# varnel_* variables first): a test for each suite of the program's case list, and one for
# each case of the root list, which its suite leaves out.
#
# A case has VARNEL_CASE_TIMEOUT seconds (scripts/run-ctest.py sets it from CTest's --timeout;
# 300 where it is not set): the test program's watchdog (tests/test_main.cpp) ends a case that
# runs longer, and so do the stretches before the first case and after the last. CTest's
# limit of a test is only the outer bound, that time for each of its cases and for the two
# stretches: it ends a process the watchdog could not.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
include("${CMAKE_CURRENT_LIST_DIR}/../tests/root/root_tests.cmake")
set(varnel_case_limit 300)
if("$ENV{VARNEL_CASE_TIMEOUT}" MATCHES "^[1-9][0-9]*$")
  set(varnel_case_limit "$ENV{VARNEL_CASE_TIMEOUT}")
endif()
math(EXPR varnel_one_case_timeout "3 * ${varnel_case_limit}")

if(NOT EXISTS "${varnel_list_file}")
  # Not built (or its listing failed): CTest shows the one test as failing to start.
  add_test("${varnel_target}_NOT_BUILT" "${varnel_list_file}")
  cmake_policy(POP)
  return()
endif()

file(STRINGS "${varnel_list_file}" varnel_cases)
set(varnel_suites "")
foreach(varnel_case IN LISTS varnel_cases)
  string(FIND "${varnel_case}" "." varnel_dot)
  string(SUBSTRING "${varnel_case}" 0 ${varnel_dot} varnel_suite)
  if(NOT DEFINED "varnel_count_${varnel_suite}")
    list(APPEND varnel_suites "${varnel_suite}")
    set("varnel_count_${varnel_suite}" 0)
    set("varnel_root_${varnel_suite}" "")
  endif()
  if(varnel_case IN_LIST root_tests)
    list(APPEND "varnel_root_${varnel_suite}" "${varnel_case}")
    # Alone, the case's skip is the test's outcome, as CTest shows it.
    string(REPLACE "/" "_" varnel_report "${varnel_case}")
    add_test("${varnel_case}" "${varnel_executable}" "--gtest_filter=${varnel_case}"
      "--gtest_output=xml:${varnel_reports}/${varnel_report}.xml")
    set_tests_properties("${varnel_case}" PROPERTIES WORKING_DIRECTORY "${varnel_working_directory}"
      LABELS root SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT ${varnel_one_case_timeout}
      ${varnel_properties})
  else()
    math(EXPR "varnel_count_${varnel_suite}" "${varnel_count_${varnel_suite}} + 1")
  endif()
endforeach()

foreach(varnel_suite IN LISTS varnel_suites)
  set(varnel_count "${varnel_count_${varnel_suite}}")
  if(varnel_count EQUAL 0)
    continue()
  endif()
  set(varnel_filter "${varnel_suite}.*")
  if(NOT "${varnel_root_${varnel_suite}}" STREQUAL "")
    list(JOIN "varnel_root_${varnel_suite}" ":" varnel_left_out)
    string(APPEND varnel_filter "-${varnel_left_out}")
  endif()
  math(EXPR varnel_timeout "(${varnel_count} + 2) * ${varnel_case_limit}")
  # A suite's skipped cases do not make the suite a skipped test: scripts/run-ctest.py lists
  # them from the report.
  string(REPLACE "/" "_" varnel_report "${varnel_suite}")
  add_test("${varnel_suite}" "${varnel_executable}" "--gtest_filter=${varnel_filter}"
    "--gtest_output=xml:${varnel_reports}/${varnel_report}.xml")
  set_tests_properties("${varnel_suite}" PROPERTIES WORKING_DIRECTORY "${varnel_working_directory}"
    TIMEOUT ${varnel_timeout} ${varnel_properties})
  unset("varnel_count_${varnel_suite}")
  unset("varnel_root_${varnel_suite}")
endforeach()
cmake_policy(POP)
