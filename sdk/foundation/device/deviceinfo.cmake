# Device facts, device utilities and the IP-based country.
target_sources(orvane_sdk PRIVATE
  KVDeviceInfoRecords.cpp
  KVDeviceInfoService.cpp
  KVDeviceUtils.cpp
  KVIPGeographicManager.cpp)

orvane_add_test(device_info_test
  SOURCES
    KVDeviceInfoService_test.cpp
    KVDeviceUtils_test.cpp
    KVIPGeographicManager_test.cpp
  LIBS orvane_sdk
  TSAN)
