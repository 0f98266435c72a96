# varnel_test(NAME SOURCES... LIBS ... [COST n]): one GoogleTest executable registered with
# CTest, a test for each of its suites (cmake/gtest_suites.cmake). COST puts the suites of a
# program with long ones early in a first run, so that they do not end it alone; later runs
# order the tests by the times CTest kept of them.
function(varnel_test name)
  cmake_parse_arguments(T "" "COST" "SOURCES;LIBS" ${ARGN})
  set(cost "")
  if(T_COST)
    set(cost COST ${T_COST})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock varnel_test_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  varnel_gtest_suites(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${cost})
endfunction()
