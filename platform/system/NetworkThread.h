#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/URLRequest.h"
#include "platform/system/URLResponse.h"

namespace orvane::platform {

// What one transfer brought back: an answer (response and body) or an error record of
// NSURLErrorDomain.
struct TransferResult {
  std::optional<HTTPURLResponse> response;
  std::string data;
  std::optional<Error> error;
  std::string method;  // of the last request sent: a redirect may have changed it
};

// The process's one network thread: it owns a curl multi handle, so that every transfer shares
// one connection cache (keep-alive connections are reused across requests), and is woken with
// curl_multi_wakeup whenever work arrives. Sessions hand it requests; nothing waits for it.
//
// Each transfer follows redirects (301, 302, 303, 307 and 308 with a Location) itself, hop by hop,
// as the platform's URL loading does: the method changes only as HTTPMethodAfterRedirect says,
// a hop to another scheme than http or https fails with -1002 and the redirect after the
// kMaximumRedirects-th with -1007. It decodes the content encodings curl knows, keeps at most
// kMaximumBodyBytes of body (more fails with -1103), uses no proxy, and has curl's connect and
// total time-outs set to the request's time-out + 5 s. Those are only a backstop: the session's
// own scheduler timer is the real time-out, and it covers every hop.
//
// Ownership: the shared instance lives in Singletons and starts its thread on the first
// transfer. shutdown() (for the teardown of a process or a test) stops the thread of the shared
// instance, if there is one, dropping the transfers in flight: their `abandoned` callback runs
// instead of their completion, so nothing is posted. The next transfer starts the thread again.
// Destroying the instance stops it the same way.
class NetworkThread : public SharedInstance<NetworkThread> {
 public:
  using Completion = std::function<void(TransferResult result)>;
  using Abandoned = std::function<void()>;

  static constexpr std::size_t kMaximumBodyBytes = 64 * 1024 * 1024;
  static constexpr int kMaximumRedirects = 16;
  // Kept-alive connections the thread keeps open when no transfer uses them.
  static constexpr int kMaximumIdleConnections = 64;
  static constexpr const char* kThreadName = "com.orvane.network";

  // Stops the shared instance's thread, if it exists; never creates one.
  static void shutdown();
  // curl's process-wide start-up; called by the first instance, and by the application before
  // it starts any thread.
  static void globalInit();

  NetworkThread();
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Queues a transfer of `request` (its headers, body and time-out as they are to be sent).
  // Exactly one of `completion` (on the network thread) or `abandoned` (on the thread that stops
  // this one) is called, unless the transfer is cancelled first. Returns its identifier.
  uint64_t start(URLRequest request, Completion completion, Abandoned abandoned);
  // Drops a transfer without calling either callback; an unknown or finished one is ignored.
  void cancel(uint64_t transfer);
  void stop();
  bool isRunning() const;

  // New connections the finished transfers opened; a reused connection adds nothing.
  int64_t connectionsOpened() const { return connectionsOpened_.load(); }

 private:
  struct Transfer;
  struct Commands {
    std::vector<std::unique_ptr<Transfer>> starts;
    std::vector<uint64_t> cancels;
    bool stopping = false;
  };

  void run();
  void add(std::unique_ptr<Transfer> transfer);
  // Sets the options every transfer shares, once for each new handle.
  static void setUp(void* handle);
  // Sets the options of the transfer's handle that vary with the request, for its current hop.
  void configure(Transfer& transfer);
  // Moves a transfer that got a redirect on to its next hop: 0 once under way, an error code when
  // the redirect cannot be followed, none when the answer has no usable Location and stands.
  std::optional<int64_t> followRedirect(Transfer& transfer, long status);
  void finish(Transfer& transfer, int curlCode);
  void remove(Transfer& transfer);
  // Takes the finished transfer's handle (out of the multi handle) for a later transfer.
  void recycle(Transfer& transfer);

  mutable std::mutex lifecycle_;  // start and stop; held while the thread is joined
  std::mutex commandsMutex_;
  Commands commands_;
  // A wake-up is on its way and the thread has not taken the commands yet: later commands ride on
  // it (guarded by commandsMutex_).
  bool wakePending_ = false;
  void* multi_ = nullptr;  // CURLM*, made with the thread and cleaned up after it ends
  std::thread thread_;
  std::map<uint64_t, std::unique_ptr<Transfer>> active_;  // the network thread's
  // Easy handles of finished transfers, set up again by the next ones for what varies (the
  // network thread's; cleaned up when it stops). A handle keeps its buffers and resolver state.
  std::vector<void*> spareHandles_;
  static constexpr size_t kMaximumSpareHandles = 64;
  std::atomic<uint64_t> nextTransfer_{1};
  std::atomic<int64_t> connectionsOpened_{0};
};

// The NSURLErrorDomain code for a curl result (and the socket's errno, which tells a missing
// route from a refusal); 0 for success.
int64_t URLErrorCodeForCurlResult(int curlCode, long osErrno);

// The method of the request that follows a redirect answered with `status`.
std::string HTTPMethodAfterRedirect(const std::string& method, long status);

}  // namespace orvane::platform
