# Firebase manager: Analytics events, version reports, configured buy-side events; it and the push
# service by name, for the facade.
target_sources(orvane_sdk PRIVATE OVFirebaseManager.cpp OVFirebaseClasses.cpp)

orvane_add_test(services_firebase_test
  SOURCES
    OVFirebaseManager_test.cpp
    OVFirebaseClasses_test.cpp
  LIBS orvane_sdk)
