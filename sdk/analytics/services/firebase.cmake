# Firebase manager: Analytics events, version reports, configured buy-side events.
target_sources(orvane_sdk PRIVATE OVFirebaseManager.cpp)

orvane_add_test(services_firebase_test SOURCES OVFirebaseManager_test.cpp LIBS orvane_sdk)
