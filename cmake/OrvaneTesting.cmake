include(GoogleTest)
enable_testing()

# orvane_add_test(NAME SOURCES ... [LIBS ...] [TSAN])
# One GoogleTest binary; every test runs in its own process. TSAN marks the binaries that also run
# in the ThreadSanitizer tree; that tree builds no others.
function(orvane_add_test name)
  cmake_parse_arguments(T "TSAN" "" "SOURCES;LIBS" ${ARGN})
  if(ORVANE_TSAN_ONLY AND NOT T_TSAN)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE orvane_testing ${T_LIBS} GTest::gtest_main)
  set(labels unit)
  if(T_TSAN)
    list(APPEND labels tsan)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 60 LABELS "${labels}"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/sanitizer/lsan.supp;TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
