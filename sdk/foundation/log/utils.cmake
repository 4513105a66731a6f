# The utilities start-up and diagnostics.
target_sources(orvane_sdk PRIVATE
  KVUtilsManager.cpp)

orvane_add_test(sdk_utils_test
  SOURCES
    KVUtilsManager_test.cpp
  LIBS orvane_sdk
  TSAN)
