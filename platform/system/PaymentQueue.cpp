/*
 * Simulates an app store's payment queue. Payments and restores are settled at once in a single
 * mutex-guarded state, and copies of the results are then posted to the observers through the
 * configured StoreDelivery, so the store can be ahead of what observers have heard. A transaction
 * stays in the unfinished list until finishTransaction moves it out or the sandbox is reset. The
 * sandbox functions change and read that same state, to steer later answers or to settle a waiting
 * payment. Delivery is looked up only after the state's lock is released, because currentDelivery
 * locks the same non-recursive mutex.
 */
#include "platform/system/PaymentQueue.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/ProcessState.h"
#include "platform/system/Files.h"

namespace orvane::platform {
namespace {

using Sandbox = PaymentQueue::Sandbox;
using Outcome = Sandbox::Outcome;
using State = PaymentTransactionState;

// The store's side: what it was asked, what it charged and what still waits in the queue. It
// outlives a process run, as the real store does.
struct SandboxState {
  std::mutex mutex;
  bool canMakePayments = true;
  Outcome defaultOutcome;
  std::map<std::string, Outcome> outcomes;
  StoreDelivery delivery;
  std::set<std::string> consumables;
  std::vector<PaymentTransaction> history;  // every purchase charged, as first reported
  std::optional<Error> restoreError;
  // True until setReceiptPath is called. It tells a path that was never set, which gives the
  // default one, from a path set to none.
  bool defaultReceipt = true;
  std::optional<std::string> receiptPath;
  std::vector<Payment> payments;
  int restores = 0;
  std::vector<PaymentTransaction> finished;
  std::vector<PaymentTransaction> unfinished;
  // Each transaction gets one key, which all its reports share. finishTransaction finds the entry
  // by it, since a failed payment has no transaction identifier to go by.
  uint64_t nextKey = 1;
  uint64_t nextTransaction = 2000000000000001;

  std::string newTransactionIdentifier() { return std::to_string(nextTransaction++); }

  // History receives a copy of the transaction as it stands at the end of this method. A caller
  // that adds something afterwards, as renew() does with the original, has to change the history
  // entry as well. The first charge in a fresh state gets the identifier "2000000000000001", and
  // restored transactions draw from the same counter.
  void charge(PaymentTransaction& transaction) {
    transaction.transactionState = State::Purchased;
    transaction.transactionIdentifier = newTransactionIdentifier();
    transaction.transactionDate = Clock::nowMillis();
    transaction.error.reset();
    history.push_back(transaction);
  }

  // Sets no identifier or date and leaves history alone, so a failed payment is never restored. It
  // still has to be finished to leave the queue.
  static void fail(PaymentTransaction& transaction, int64_t code) {
    transaction.transactionState = State::Failed;
    transaction.error =
        Error(storeError::kDomain, code,
              code == storeError::kPaymentCancelled ? "Payment cancelled" : "Payment failed");
  }

  // New entries are appended to unfinished, so the first match is the oldest one. The result
  // points into the vector: it is valid only while the caller holds the mutex and nothing is added
  // or erased.
  PaymentTransaction* waiting(const std::string& productIdentifier) {
    for (auto& transaction : unfinished) {
      if (transaction.payment.productIdentifier == productIdentifier &&
          (transaction.transactionState == State::Deferred ||
           transaction.transactionState == State::Purchasing)) {
        return &transaction;
      }
    }
    return nullptr;
  }
};

SandboxState& sandbox() {
  // The pointer is obtained once and kept for good, which is why reset() clears the state field by
  // field and does not replace the object.
  static auto* state =
      ProcessState::make<SandboxState>("PaymentQueue sandbox", &PaymentQueue::Sandbox::reset);
  return *state;
}

StoreDelivery currentDelivery() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.delivery;
}

}  // namespace

bool PaymentQueue::canMakePayments() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.canMakePayments;
}

// The strong references are taken under the lock and used after it is released, so an observer can
// add or remove observers from within its callback. Expired entries are skipped here;
// removeTransactionObserver is what erases them.
std::vector<std::shared_ptr<PaymentTransactionObserver>> PaymentQueue::liveObservers() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<PaymentTransactionObserver>> live;
  for (const auto& weak : observers_) {
    if (auto observer = weak.lock()) live.push_back(std::move(observer));
  }
  return live;
}

void PaymentQueue::addTransactionObserver(
    const std::weak_ptr<PaymentTransactionObserver>& observer) {
  {
    // The scope ends before transactions() locks the sandbox state, so the two mutexes are never
    // held together and no lock order has to be kept.
    std::lock_guard lock(mutex_);
    observers_.push_back(observer);
  }
  // A new observer is offered what the store settled and the application has not finished yet.
  std::vector<PaymentTransaction> offered;
  for (auto& transaction : transactions()) {
    // A held payment is left out because nothing is settled yet; approve() or decline() will
    // report it.
    if (transaction.transactionState != State::Purchasing) offered.push_back(transaction);
  }
  if (offered.empty()) return;
  currentDelivery().post([queue = weak_from_this(), observer, offered = std::move(offered)] {
    auto live = queue.lock();
    auto target = observer.lock();
    if (live && target) target->updatedTransactions(*live, offered);
  });
}

void PaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer) {
  std::lock_guard lock(mutex_);
  // Also clears out observers that no longer exist. A null argument removes only those, since a
  // live observer's address is never null.
  std::erase_if(observers_, [observer](const auto& weak) {
    auto live = weak.lock();
    return !live || live.get() == observer;
  });
}

void PaymentQueue::addPayment(const Payment& payment) {
  std::vector<PaymentTransaction> updates;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.payments.push_back(payment);
    PaymentTransaction transaction;
    transaction.payment = payment;
    transaction.queueKey = state.nextKey++;
    // Copied before the outcome is applied, while the transaction is still in its initial
    // purchasing state. A Purchase outcome thus gives two updates with one queueKey, Purchasing
    // and Purchased, while Hold gives only the first.
    updates.push_back(transaction);
    // An outcome set for the product wins over the default one. It is read now, so changing it
    // later does not affect payments that are already waiting.
    const auto found = state.outcomes.find(payment.productIdentifier);
    const Outcome outcome = found != state.outcomes.end() ? found->second : state.defaultOutcome;
    switch (outcome.kind) {
      case Outcome::Kind::Purchase:
        state.charge(transaction);
        break;
      case Outcome::Kind::Fail:
        SandboxState::fail(transaction, outcome.errorCode);
        break;
      case Outcome::Kind::Defer:
        transaction.transactionState = State::Deferred;
        break;
      case Outcome::Kind::Hold:
        break;
    }
    // Queued in its settled state before any observer hears of it. If the process ends before the
    // delivery runs, the transaction is still here to be offered to the next observer.
    state.unfinished.push_back(transaction);
    if (transaction.transactionState != State::Purchasing) updates.push_back(transaction);
  }
  // "Purchasing" first, then what the store settled, one call each, in order.
  const StoreDelivery delivery = currentDelivery();
  // The task holds the queue weakly, so a pending delivery does not keep it alive. When the queue
  // is gone the task does nothing.
  delivery.post([queue = weak_from_this(), updates = std::move(updates)] {
    auto live = queue.lock();
    if (!live) return;
    for (const auto& update : updates) live->deliver({update});
  });
}

// The observers are looked up anew on each call, so one that is removed between the two updates of
// a payment does not hear the second.
void PaymentQueue::deliver(const std::vector<PaymentTransaction>& transactions) {
  for (const auto& observer : liveObservers()) observer->updatedTransactions(*this, transactions);
}

void PaymentQueue::deliverToDefaultQueue(const std::vector<PaymentTransaction>& transactions) {
  auto queue = PaymentQueue::existing();
  if (!queue) return;  // the next run's observer is offered them
  currentDelivery().post([weak = std::weak_ptr<PaymentQueue>(queue), transactions] {
    if (auto live = weak.lock()) live->deliver(transactions);
  });
}

void PaymentQueue::restoreCompletedTransactions() {
  std::vector<PaymentTransaction> restored;
  std::optional<Error> failure;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    // Counted before the outcome is known, so failed restores count too.
    ++state.restores;
    failure = state.restoreError;
    if (!failure) {
      // With "vip" and the consumable "coins" in history, only "vip" gives a Restored transaction.
      // It joins unfinished and must be finished like a purchase, but it does not join history, so
      // a later restore starts again from the purchases and not from earlier restores.
      for (const auto& purchase : state.history) {
        if (state.consumables.count(purchase.payment.productIdentifier)) continue;
        // A renewal stands for its first purchase, which is restored once.
        if (purchase.originalTransaction) continue;
        PaymentTransaction transaction;
        transaction.transactionState = State::Restored;
        transaction.payment = purchase.payment;
        transaction.transactionIdentifier = state.newTransactionIdentifier();
        transaction.originalTransaction = std::make_shared<const PaymentTransaction>(purchase);
        transaction.transactionDate = Clock::nowMillis();
        transaction.queueKey = state.nextKey++;
        state.unfinished.push_back(transaction);
        restored.push_back(std::move(transaction));
      }
    }
  }
  currentDelivery().post([queue = weak_from_this(), restored = std::move(restored), failure] {
    auto live = queue.lock();
    if (!live) return;
    if (failure) {
      for (const auto& observer : live->liveObservers()) {
        observer->restoreCompletedTransactionsFailedWithError(*live, *failure);
      }
      return;
    }
    // The transactions come before the finished call, which observers also get when there was
    // nothing to restore.
    if (!restored.empty()) live->deliver(restored);
    for (const auto& observer : live->liveObservers()) {
      observer->restoreCompletedTransactionsFinished(*live);
    }
  });
}

void PaymentQueue::finishTransaction(const PaymentTransaction& transaction) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  // The stored state decides, not the state in the caller's copy, which may be an older report of
  // the same transaction. A key that is unknown or already finished changes nothing.
  const auto found =
      std::find_if(state.unfinished.begin(), state.unfinished.end(),
                   [&](const auto& queued) { return queued.queueKey == transaction.queueKey; });
  // The store refuses to finish what it has not settled: a deferred payment still waits for its
  // approval.
  if (found == state.unfinished.end() || found->transactionState == State::Purchasing ||
      found->transactionState == State::Deferred) {
    return;
  }
  state.finished.push_back(*found);
  state.unfinished.erase(found);
}

std::vector<PaymentTransaction> PaymentQueue::transactions() const { return Sandbox::unfinished(); }

std::optional<std::string> PaymentQueue::appStoreReceiptPath() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  if (state.defaultReceipt) return (Files::dataDirectory() / "StoreKit" / "receipt").string();
  return state.receiptPath;
}

void Sandbox::setCanMakePayments(bool can) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.canMakePayments = can;
}

void Sandbox::setOutcome(Outcome outcome) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.defaultOutcome = outcome;
}

void Sandbox::setOutcome(const std::string& productIdentifier, Outcome outcome) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.outcomes[productIdentifier] = outcome;
}

void Sandbox::setDelivery(StoreDelivery delivery) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.delivery = delivery;
}

bool Sandbox::approve(const std::string& productIdentifier) {
  PaymentTransaction update;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    auto* transaction = state.waiting(productIdentifier);
    if (!transaction) return false;
    state.charge(*transaction);
    // Copied while the lock is held, because the pointer into unfinished may no longer be valid
    // once another thread can add or finish a transaction.
    update = *transaction;
  }
  deliverToDefaultQueue({update});
  return true;
}

bool Sandbox::decline(const std::string& productIdentifier, int64_t errorCode) {
  PaymentTransaction update;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    auto* transaction = state.waiting(productIdentifier);
    if (!transaction) return false;
    SandboxState::fail(*transaction, errorCode);
    update = *transaction;
  }
  deliverToDefaultQueue({update});
  return true;
}

bool Sandbox::renew(const std::string& productIdentifier) {
  PaymentTransaction renewal;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    // History is kept in order and a renewal needs an earlier entry of its product, so the first
    // match is never itself a renewal.
    const auto first = std::find_if(state.history.begin(), state.history.end(), [&](const auto& p) {
      return p.payment.productIdentifier == productIdentifier;
    });
    if (first == state.history.end()) return false;
    renewal.payment = first->payment;
    renewal.queueKey = state.nextKey++;
    // Must be copied before charge(), which appends to history and may move its elements, leaving
    // `first` invalid.
    const auto original = std::make_shared<const PaymentTransaction>(*first);
    state.charge(renewal);
    renewal.originalTransaction = original;
    // charge() has just stored the renewal without its original. Setting it on that entry is what
    // makes restoreCompletedTransactions skip the renewal; the lock held throughout ensures that
    // back() is still that entry.
    state.history.back().originalTransaction = original;
    state.unfinished.push_back(renewal);
  }
  deliverToDefaultQueue({renewal});
  return true;
}

void Sandbox::setConsumable(const std::string& productIdentifier) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.consumables.insert(productIdentifier);
}

// The purchase goes into history only, not into unfinished, so observers hear nothing of it until
// a restore.
void Sandbox::addPurchaseHistory(const std::string& productIdentifier,
                                 const std::string& transactionIdentifier) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  PaymentTransaction purchase;
  purchase.transactionState = State::Purchased;
  purchase.payment = Payment{productIdentifier, 1};
  purchase.transactionIdentifier = transactionIdentifier;
  purchase.transactionDate = Clock::nowMillis();
  state.history.push_back(std::move(purchase));
}

void Sandbox::failRestores(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.restoreError = std::move(error);
}

void Sandbox::setReceiptPath(std::optional<std::string> path) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.defaultReceipt = false;
  state.receiptPath = std::move(path);
}

std::vector<Payment> Sandbox::payments() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.payments;
}

int Sandbox::restoreCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.restores;
}

std::vector<PaymentTransaction> Sandbox::finished() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.finished;
}

std::vector<PaymentTransaction> Sandbox::unfinished() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.unfinished;
}

// A field added to SandboxState has to be reset here too, or its value would carry over. The
// counters start again as well, so keys and identifiers repeat after a reset.
void Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.canMakePayments = true;
  state.defaultOutcome = Outcome{};
  state.outcomes.clear();
  state.delivery = StoreDelivery{};
  state.consumables.clear();
  state.history.clear();
  state.restoreError.reset();
  state.defaultReceipt = true;
  state.receiptPath.reset();
  state.payments.clear();
  state.restores = 0;
  state.finished.clear();
  state.unfinished.clear();
  state.nextKey = 1;
  state.nextTransaction = 2000000000000001;
}

}  // namespace orvane::platform
