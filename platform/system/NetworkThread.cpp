#include "platform/system/NetworkThread.h"

#include <curl/curl.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/URLSession.h"

namespace orvane::platform {
namespace {

struct CurlMapping {
  CURLcode curl;
  int64_t code;
};

// curl's results as the platform's URL-loading errors.
constexpr CurlMapping kCurlMappings[] = {
    // Sessions refuse other schemes before a transfer starts, and redirects to them are refused
    // here, so curl meets an unsupported protocol only in an answer that is no HTTP at all.
    {CURLE_UNSUPPORTED_PROTOCOL, NSURLErrorBadServerResponse},
    {CURLE_URL_MALFORMAT, NSURLErrorBadURL},
    {CURLE_COULDNT_RESOLVE_PROXY, NSURLErrorCannotFindHost},
    {CURLE_COULDNT_RESOLVE_HOST, NSURLErrorCannotFindHost},
    {CURLE_COULDNT_CONNECT, NSURLErrorCannotConnectToHost},
    {CURLE_WEIRD_SERVER_REPLY, NSURLErrorCannotParseResponse},
    {CURLE_HTTP2, NSURLErrorBadServerResponse},
    {CURLE_PARTIAL_FILE, NSURLErrorNetworkConnectionLost},
    {CURLE_OPERATION_TIMEDOUT, NSURLErrorTimedOut},
    {CURLE_SSL_CONNECT_ERROR, NSURLErrorSecureConnectionFailed},
    {CURLE_TOO_MANY_REDIRECTS, NSURLErrorHTTPTooManyRedirects},
    {CURLE_ABORTED_BY_CALLBACK, NSURLErrorCancelled},
    {CURLE_GOT_NOTHING, NSURLErrorNetworkConnectionLost},
    {CURLE_SSL_ENGINE_NOTFOUND, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_ENGINE_SETFAILED, NSURLErrorSecureConnectionFailed},
    {CURLE_SEND_ERROR, NSURLErrorNetworkConnectionLost},
    {CURLE_RECV_ERROR, NSURLErrorNetworkConnectionLost},
    {CURLE_SSL_CERTPROBLEM, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_CIPHER, NSURLErrorSecureConnectionFailed},
    {CURLE_PEER_FAILED_VERIFICATION, NSURLErrorServerCertificateUntrusted},
    {CURLE_BAD_CONTENT_ENCODING, NSURLErrorCannotDecodeContentData},
    {CURLE_FILESIZE_EXCEEDED, NSURLErrorDataLengthExceedsMaximum},
    {CURLE_SSL_ENGINE_INITFAILED, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_CACERT_BADFILE, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_SHUTDOWN_FAILED, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_CRL_BADFILE, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_ISSUER_ERROR, NSURLErrorServerCertificateUntrusted},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, NSURLErrorSecureConnectionFailed},
    {CURLE_SSL_INVALIDCERTSTATUS, NSURLErrorServerCertificateUntrusted},
    {CURLE_HTTP2_STREAM, NSURLErrorNetworkConnectionLost},
    {CURLE_SSL_CLIENTCERT, NSURLErrorSecureConnectionFailed},
};

long clampedMillis(double seconds) {
  const double millis = seconds * 1000.0;
  if (!std::isfinite(millis) || millis >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  return millis < 1.0 ? 1 : static_cast<long>(millis);
}

std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHTTPScheme(const URL& url) {
  return equalsIgnoringCase(url.scheme(), "http") || equalsIgnoringCase(url.scheme(), "https");
}

}  // namespace

int64_t URLErrorCodeForCurlResult(int curlCode, long osErrno) {
  if (curlCode == CURLE_OK) return 0;
  // No route at all is the device being offline; a refusal or an unreachable host is the
  // server's side.
  if (curlCode == CURLE_COULDNT_CONNECT && osErrno == ENETUNREACH) {
    return NSURLErrorNotConnectedToInternet;
  }
  for (const auto& mapping : kCurlMappings) {
    if (mapping.curl == curlCode) return mapping.code;
  }
  return NSURLErrorUnknown;
}

std::string HTTPMethodAfterRedirect(const std::string& method, long status) {
  // A 301 or 302 turns a POST into a GET, as browsers do; a 303 turns every method but GET and
  // HEAD into a GET; 307 and 308, and 301 and 302 to any other method, keep the method and body.
  if ((status == 301 || status == 302) && method == "POST") return "GET";
  if (status == 303 && method != "GET" && method != "HEAD") return "GET";
  return method;
}

struct NetworkThread::Transfer {
  uint64_t id = 0;
  URLRequest request;  // as the current hop sends it
  std::string url;     // of the current hop
  int redirects = 0;
  Completion completion;
  Abandoned abandoned;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string body;
  std::string received;
  bool tooLarge = false;
  HTTPHeaderFields responseHeaders;
  std::string lastHeaderName;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  static size_t onData(char* bytes, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const size_t length = size * count;
    if (transfer.received.size() + length > kMaximumBodyBytes) {
      transfer.tooLarge = true;
      return 0;  // curl fails the transfer with a write error
    }
    transfer.received.append(bytes, length);
    return length;
  }

  static size_t onHeader(char* bytes, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const size_t length = size * count;
    const std::string_view line = withoutLineEnd(std::string_view(bytes, length));
    if (line.starts_with("HTTP/")) {
      // A new answer in the chain (an interim answer or a redirect): only the last one counts.
      transfer.responseHeaders = HTTPHeaderFields();
      transfer.lastHeaderName.clear();
    } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (auto value = transfer.responseHeaders.value(transfer.lastHeaderName)) {
        transfer.responseHeaders.set(transfer.lastHeaderName,
                                     *value + " " + std::string(trimmed(line)));
      }
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      const std::string name(trimmed(line.substr(0, colon)));
      transfer.responseHeaders.add(name, trimmed(line.substr(colon + 1)));
      transfer.lastHeaderName = name;
    }
    return length;
  }
};

void NetworkThread::shutdown() {
  if (auto running = existing()) running->stop();
}

void NetworkThread::globalInit() {
  // curl's global state belongs to the process, not to an instance: initialised once, never torn
  // down while the process may still make handles.
  [[maybe_unused]] static const bool initialised =
      curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

NetworkThread::NetworkThread() { globalInit(); }

NetworkThread::~NetworkThread() { stop(); }

bool NetworkThread::isRunning() const {
  std::lock_guard lock(lifecycle_);
  return thread_.joinable();
}

uint64_t NetworkThread::start(URLRequest request, Completion completion, Abandoned abandoned) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = nextTransfer_.fetch_add(1);
  transfer->url = request.URL() ? request.URL()->absoluteString() : std::string();
  transfer->request = std::move(request);
  transfer->completion = std::move(completion);
  transfer->abandoned = std::move(abandoned);
  const uint64_t id = transfer->id;

  std::lock_guard lock(lifecycle_);
  if (!thread_.joinable()) {
    multi_ = curl_multi_init();
    // curl's own bound follows the handles added at the moment, so it drops below the count of
    // connections a burst opened as the burst's transfers finish: a fixed bound keeps them for the
    // next burst.
    curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_MAXCONNECTS,
                      static_cast<long>(kMaximumIdleConnections));
    thread_ = std::thread([this] { run(); });
  }
  bool wake = false;
  {
    std::lock_guard commands(commandsMutex_);
    commands_.starts.push_back(std::move(transfer));
    wake = !std::exchange(wakePending_, true);
  }
  if (wake) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  return id;
}

void NetworkThread::cancel(uint64_t transfer) {
  std::lock_guard lock(lifecycle_);
  if (!thread_.joinable()) return;
  bool wake = false;
  {
    std::lock_guard commands(commandsMutex_);
    commands_.cancels.push_back(transfer);
    wake = !std::exchange(wakePending_, true);
  }
  if (wake) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void NetworkThread::stop() {
  std::vector<Abandoned> abandoned;
  {
    std::lock_guard lock(lifecycle_);
    if (!thread_.joinable()) return;
    {
      std::lock_guard commands(commandsMutex_);
      commands_.stopping = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();

    Commands left;
    {
      std::lock_guard commands(commandsMutex_);
      std::swap(left, commands_);
      wakePending_ = false;
    }
    for (auto& [id, transfer] : active_) {
      remove(*transfer);
      abandoned.push_back(std::move(transfer->abandoned));
    }
    active_.clear();
    for (auto& transfer : left.starts) abandoned.push_back(std::move(transfer->abandoned));
    for (void* handle : spareHandles_) curl_easy_cleanup(static_cast<CURL*>(handle));
    spareHandles_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
  }
  for (auto& callback : abandoned) {
    if (callback) callback();
  }
}

void NetworkThread::run() {
  dispatch::setCurrentThreadName(kThreadName);
  auto* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    Commands work;
    {
      std::lock_guard commands(commandsMutex_);
      if (commands_.stopping) return;
      std::swap(work.starts, commands_.starts);
      std::swap(work.cancels, commands_.cancels);
      wakePending_ = false;
    }
    for (auto& transfer : work.starts) add(std::move(transfer));
    for (const uint64_t id : work.cancels) {
      const auto found = active_.find(id);
      if (found == active_.end()) continue;
      remove(*found->second);
      active_.erase(found);
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      const int result = message->data.result;
      if (transfer) finish(*transfer, result);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

void NetworkThread::add(std::unique_ptr<Transfer> transfer) {
  Transfer& t = *transfer;
  if (spareHandles_.empty()) {
    t.easy = curl_easy_init();
    setUp(t.easy);
  } else {
    t.easy = static_cast<CURL*>(spareHandles_.back());  // configure() sets what varies
    spareHandles_.pop_back();
  }
  configure(t);
  const uint64_t id = t.id;
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), t.easy) != CURLM_OK) {
    finish(t, CURLE_FAILED_INIT);
    return;
  }
  active_[id] = std::move(transfer);
}

void NetworkThread::setUp(void* handle) {
  CURL* easy = static_cast<CURL*>(handle);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, hop by hop (see finish), so that each hop's method follows the
  // platform's rules rather than curl's.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, ProcessInfo::processName().c_str());
  // An answer that says it is too large fails before its body is read.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaximumBodyBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
}

void NetworkThread::configure(Transfer& t) {
  CURL* easy = t.easy;
  if (t.headerList) {
    curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
  }
  const URLRequest& request = t.request;
  const long backstop = clampedMillis(request.timeoutInterval() + 5.0);

  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, backstop);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, backstop);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);

  // The method's options of an earlier transfer or hop on this handle go first: no body (setting
  // the fields makes a POST, so the GET comes after), no custom method, no header list.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));

  const std::string& method = request.HTTPMethod();
  const bool sendsBody = method != "GET" && method != "HEAD";
  if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (sendsBody) {
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (request.HTTPBody() || method == "POST" || method == "PUT" || method == "PATCH") {
      t.body = request.HTTPBody().value_or(std::string());
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    }
  }

  for (const auto& [name, value] : request.allHTTPHeaderFields().fields()) {
    // "Name;" is curl's way to send a field with an empty value.
    std::string line = name;
    line += value.empty() ? ";" : ": ";
    line += value;
    t.headerList = curl_slist_append(t.headerList, line.c_str());
  }
  if (sendsBody && !request.allHTTPHeaderFields().contains("Expect")) {
    t.headerList = curl_slist_append(t.headerList, "Expect:");  // no 100-continue round trip
  }
  if (t.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);
}

std::optional<int64_t> NetworkThread::followRedirect(Transfer& transfer, long status) {
  char* location = nullptr;
  curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
  if (!location) return std::nullopt;  // no usable Location: the answer is the 3xx itself
  const std::optional<URL> next = URL::withString(location);
  if (!next) return std::nullopt;
  if (!isHTTPScheme(*next)) {
    transfer.url = next->absoluteString();  // the URL that cannot be loaded
    return NSURLErrorUnsupportedURL;
  }
  if (transfer.redirects >= kMaximumRedirects) return NSURLErrorHTTPTooManyRedirects;

  transfer.redirects += 1;
  transfer.url = next->absoluteString();
  transfer.request.setURL(*next);
  transfer.request.setHTTPMethod(HTTPMethodAfterRedirect(transfer.request.HTTPMethod(), status));
  if (transfer.request.HTTPMethod() == "GET") {
    transfer.request.setHTTPBody(std::nullopt);
    transfer.request.setValue(std::nullopt, "Content-Type");
    transfer.request.setValue(std::nullopt, "Content-Length");
    transfer.body.clear();
  }
  transfer.received.clear();
  transfer.tooLarge = false;
  transfer.responseHeaders = HTTPHeaderFields();
  transfer.lastHeaderName.clear();

  remove(transfer);
  configure(transfer);
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), transfer.easy) != CURLM_OK) {
    return NSURLErrorUnknown;
  }
  return 0;
}

void NetworkThread::finish(Transfer& transfer, int curlCode) {
  long connects = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &connects);
  connectionsOpened_.fetch_add(connects);

  TransferResult result;
  result.method = transfer.request.HTTPMethod();
  if (curlCode == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    long version = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_HTTP_VERSION, &version);
    char* effective = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
    // Redirects are followed here, so the effective URL is the one this hop set; parsed again
    // only should curl have written it otherwise.
    std::optional<URL> url;
    if (!effective || transfer.url == effective) {
      url = transfer.request.URL();
    } else {
      url = URL::withString(effective);
      if (!url) url = transfer.request.URL();
    }
    const char* versionText = version == CURL_HTTP_VERSION_1_0   ? "HTTP/1.0"
                              : version == CURL_HTTP_VERSION_2_0 ? "HTTP/2"
                              : version == CURL_HTTP_VERSION_3   ? "HTTP/3"
                                                                 : "HTTP/1.1";
    std::optional<int64_t> redirectFailure;
    if (status > 0 && isRedirect(status)) {
      redirectFailure = followRedirect(transfer, status);
      if (redirectFailure == 0) return;  // the next hop is under way
    }
    if (redirectFailure) {
      result.error = makeURLError(*redirectFailure, transfer.url);
    } else if (status <= 0 || !url) {
      result.error = makeURLError(NSURLErrorBadServerResponse, transfer.url);
    } else {
      // The transfer ends here: its URL and fields move into the answer.
      result.response = HTTPURLResponse(std::move(*url), status, versionText,
                                        std::move(transfer.responseHeaders));
      result.data = std::move(transfer.received);
    }
  } else {
    long osErrno = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osErrno);
    const int64_t code = transfer.tooLarge ? NSURLErrorDataLengthExceedsMaximum
                                           : URLErrorCodeForCurlResult(curlCode, osErrno);
    result.error = makeURLError(code, transfer.url);
  }

  // The result goes first; taking the handle back can wait until it is on its way.
  Completion completion = std::move(transfer.completion);
  if (completion) completion(std::move(result));
  const uint64_t id = transfer.id;
  recycle(transfer);
  active_.erase(id);  // destroys `transfer`
}

void NetworkThread::remove(Transfer& transfer) {
  if (transfer.easy && multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
}

void NetworkThread::recycle(Transfer& transfer) {
  remove(transfer);
  if (!transfer.easy || spareHandles_.size() >= kMaximumSpareHandles) return;
  // The handle's pointers into the transfer are replaced by its next set-up; until then it is
  // never performed.
  spareHandles_.push_back(std::exchange(transfer.easy, nullptr));
}

}  // namespace orvane::platform
