# Run as a script after a GoogleTest program is built
# (cmake -DEXECUTABLE=<program> -DLIST_FILE=<file> -P gtest_list.cmake): writes the program's
# test cases to LIST_FILE, one "Suite.Case" a line, as CTest and the root list's check read
# them. A program that cannot list its cases fails the build.
if(NOT DEFINED EXECUTABLE OR NOT DEFINED LIST_FILE)
  message(FATAL_ERROR "gtest_list.cmake needs -DEXECUTABLE=<program> -DLIST_FILE=<file>")
endif()
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${output}${errors}")
endif()
# The listing puts each suite on a line of its own ("Suite." or "Prefix/Suite.") and its cases
# below it, indented ("  Case" or "  Case/0"); parameters follow a "#". Those comments may hold
# anything, list separators and brackets among it, so they go before the text is split.
string(REGEX REPLACE "#[^\n]*" "" output "${output}")
string(REPLACE ";" "," output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(cases "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.[ ]*$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)[ ]*$" AND NOT suite STREQUAL "")
    string(APPEND cases "${suite}.${CMAKE_MATCH_1}\n")
  elseif(NOT line MATCHES "^[ ]*$")
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests printed a line that is no test: ${line}")
  endif()
endforeach()
if(cases STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no test")
endif()
file(WRITE "${LIST_FILE}" "${cases}")
