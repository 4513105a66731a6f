# The API server client: request signing, its settings, the client and the server role table.
# Included from net/CMakeLists.txt; every path is absolute so that any folder may include it.
include_guard(GLOBAL)

target_sources(orvane_sdk PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LXHTTPService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LXHTTPServiceConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LXHTTPSignatureManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OVDomainManager.cpp)

orvane_add_test(net_api_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LXHTTPService_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LXHTTPSignatureManager_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVDomainManager_test.cpp
  LIBS orvane_sdk
  TSAN)
