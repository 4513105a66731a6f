include(GoogleTest)
enable_testing()

# orvane_add_test(NAME SOURCES ... [LIBS ...] [ENVIRONMENT VAR=value ...] [TSAN])
# One GoogleTest binary; every test runs in its own process. TSAN marks the binaries that also run
# in the ThreadSanitizer tree; that tree builds no others. ENVIRONMENT adds variables to the
# process environment its tests start with.
function(orvane_add_test name)
  cmake_parse_arguments(T "TSAN" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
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
    PROPERTIES TIMEOUT 60)
  # gtest_discover_tests flattens list-valued properties, so labels and the sanitizers' options
  # are set on the discovered tests by an include file of our own, read after discovery.
  set(environment
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/sanitizer/lsan.supp"
    "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1"
    "UBSAN_OPTIONS=print_stacktrace=1"
    ${T_ENVIRONMENT})
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(GENERATE OUTPUT "${properties_file}" CONTENT
"if(${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${environment}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
