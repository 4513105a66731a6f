# Adjust gateway, its delegate relay and the attribution record.
target_sources(orvane_sdk PRIVATE
  OVAdjustAttributionInfo.cpp
  OVAdjustClasses.cpp
  OVAdjustManager.cpp
  OVAppAdjustDelegate.cpp)

orvane_add_test(services_adjust_test SOURCES OVAdjustManager_test.cpp LIBS orvane_sdk)
orvane_add_test(services_adjust_threads_test SOURCES OVAdjustManager_threads_test.cpp
  LIBS orvane_sdk TSAN)
