#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/DateFormat.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"

namespace orvane {

// Turns the player-profile counters in OVUserProfileStore into coarse text buckets and sets them
// as Firebase Analytics user properties, so audiences can be built on login activity, paying
// status, ad views and ad strategies. It only reads the store. Every operation returns at once;
// the reads and the Firebase calls run on the serial queue "com.orvane.fb.user.sync", and each
// value is set every time, changed or not.
class OVFirebaseUserPropertySync : public std::enable_shared_from_this<OVFirebaseUserPropertySync>,
                                   public platform::SharedInstance<OVFirebaseUserPropertySync> {
 public:
  static constexpr const char* kQueueLabel = "com.orvane.fb.user.sync";

  template <class T>
  struct BucketTable {
    std::vector<T> thresholds;
    std::vector<std::string> labels;
  };
  static const BucketTable<int64_t>& loginDaysTable();
  static const BucketTable<int64_t>& lastActiveDaysTable();
  static const BucketTable<double>& paymentAmountTable();
  static const BucketTable<int64_t>& adViewsTable();

  explicit OVFirebaseUserPropertySync(Key);
  static OVFirebaseUserPropertySync& sharedInstance();

  // Login activity, paying and amount, ad views, ad-strategy count, in this order.
  void syncAllUserProperties();
  void syncLoginActivityBuckets();
  void syncPayingUserAndAmountBuckets();
  void syncAdViewsBucket();
  void syncAdStrategyCount();

 private:
  void async(void (OVFirebaseUserPropertySync::*step)());
  void syncLoginActivityBucketsInternal();
  void syncPayingUserAndAmountBucketsInternal();
  void syncAdViewsBucketInternal();
  void syncAdStrategyCountInternal();
  std::string lastActiveBucket() const;

  const platform::dispatch::Queue syncQueue_;
  const platform::DateFormat dayFormatter_;
};

}  // namespace orvane
