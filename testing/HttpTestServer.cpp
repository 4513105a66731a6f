#include "testing/HttpTestServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <cctype>
#include <charconv>
#include <deque>
#include <filesystem>
#include <system_error>

#include "platform/base/AsciiText.h"
#include "platform/dispatch/Scheduler.h"

namespace orvane::test {
namespace {

// Serves connections with two resident threads, adding one whenever a connection arrives and
// none is free. Threads stay until shutdown; a test never has more than a handful at once.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t residents) {
    std::lock_guard lock(mutex_);
    while (threads_.size() < residents) addThread();
  }

  void enqueue(std::function<void()> job) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (jobs_.size() > free_) addThread();
    }
    wake_.notify_one();
  }

  void shutdown() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      shuttingDown_ = true;
      threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& thread : threads) thread.join();
  }

 private:
  void addThread() {
    ++free_;
    threads_.emplace_back([this] { work(); });
  }

  void work() {
    // A client that goes away while it is answered must cost a failed write, not the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      --free_;
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      ++free_;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t free_ = 0;
  bool shuttingDown_ = false;
};

bool isConnection(int fd, int localPort, int remotePort) {
  sockaddr_storage local{};
  socklen_t size = sizeof(local);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
      local.ss_family != AF_INET ||
      ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port) != localPort) {
    return false;
  }
  sockaddr_storage peer{};
  size = sizeof(peer);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
      peer.ss_family != AF_INET) {
    return false;  // the listening socket
  }
  return remotePort < 0 || ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port) == remotePort;
}

// cpp-httplib neither exposes a request's socket nor closes one on request, so the server's side
// of a connection is found among the process's descriptors by its ports, given `lastBytes`, if
// any, and shut down: the client sees those bytes and the end of the connection, and the serving
// thread's next write fails.
// Only shutdown() touches a descriptor found this way, never close(), so its owner still closes
// it once.
void shutDownConnections(int localPort, int remotePort, std::string_view lastBytes = {}) {
  std::vector<int> fds;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc()) {
      fds.push_back(fd);
    }
  }
  for (int fd : fds) {
    if (!isConnection(fd, localPort, remotePort)) continue;
    for (std::string_view rest = lastBytes; !rest.empty();) {
      const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(fd, SHUT_RDWR);
  }
}

RecordedRequest record(const httplib::Request& request) {
  RecordedRequest recorded;
  recorded.method = request.method;
  const std::string& target = request.target;
  const std::size_t mark = target.find('?');
  recorded.path = target.substr(0, mark);
  if (mark != std::string::npos) recorded.query = target.substr(mark + 1);
  recorded.params.insert(request.params.begin(), request.params.end());
  recorded.headers.assign(request.headers.begin(), request.headers.end());
  recorded.body = request.body;
  return recorded;
}

void answer(const Response& response, httplib::Response& reply) {
  reply.status = response.status;
  if (response.contentType.empty()) {
    reply.body = response.body;
  } else {
    reply.set_content(response.body, response.contentType);
  }
  for (const auto& [name, value] : response.headers) {
    if (equalsIgnoringCase(name, "Content-Type")) reply.headers.erase("Content-Type");
    reply.set_header(name, value);
  }
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> RecordedRequest::param(std::string_view name) const {
  const auto it = params.find(std::string(name));
  if (it == params.end()) return std::nullopt;
  return it->second;
}

Response Response::json(const Json& body, int status) {
  Response response;
  response.status = status;
  response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  response.contentType = "application/json";
  return response;
}

Response Response::text(std::string body, int status) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

Response Response::empty(int status) {
  Response response;
  response.status = status;
  return response;
}

Response Response::dropped() {
  Response response;
  response.disposition = Disposition::kDrop;
  return response;
}

Response Response::raw(std::string bytes) {
  Response response;
  response.body = std::move(bytes);
  response.disposition = Disposition::kRaw;
  return response;
}

Response Response::redirect(std::string location, int status) {
  return empty(status).withHeader("Location", std::move(location));
}

Response Response::delayed(std::chrono::milliseconds by) const {
  Response response = *this;
  response.delay = by;
  return response;
}

Response Response::held() const {
  Response response = *this;
  response.disposition = Disposition::kHold;
  return response;
}

Response Response::withHeader(std::string name, std::string value) const {
  Response response = *this;
  response.headers.emplace_back(std::move(name), std::move(value));
  return response;
}

HttpTestServer::HttpTestServer() { setDefault(Response::text("Not Found", 404)); }

HttpTestServer::~HttpTestServer() { stop(); }

bool HttpTestServer::start() {
  if (server_) return true;
  auto server = std::make_unique<httplib::Server>();
  // One request per connection: a connection never waits idle on a thread for a next request.
  server->set_keep_alive_max_count(1);
  server->new_task_queue = [] { return new ConnectionPool(2); };
  const auto serveRequest = [this](const httplib::Request& request, httplib::Response& reply) {
    serve(request, reply);
  };
  // Every path, newlines included.
  const std::string anyPath = "[\\s\\S]*";
  server->Get(anyPath, serveRequest);
  server->Post(anyPath, serveRequest);
  server->Put(anyPath, serveRequest);
  server->Patch(anyPath, serveRequest);
  server->Delete(anyPath, serveRequest);
  server->Options(anyPath, serveRequest);

  const int port = server->bind_to_any_port("127.0.0.1");
  if (port < 0) return false;
  {
    std::lock_guard lock(mutex_);
    port_ = port;
    stopping_ = false;
    warmingUp_ = true;
    listenerDone_ = false;
  }
  server_ = std::move(server);
  scheduler_ = platform::dispatch::Scheduler::current();
  listener_ = std::thread([this, server = server_.get()] {
    server->listen_after_bind();
    {
      std::lock_guard lock(mutex_);
      listenerDone_ = true;
    }
    changed_.notify_all();
  });
  if (!awaitListening()) {
    listener_.join();
    server_.reset();
    return false;
  }
  warmUp(port);
  std::lock_guard lock(mutex_);
  running_ = true;
  return true;
}

bool HttpTestServer::awaitListening() {
  // cpp-httplib's stop() does nothing until the server listens, so start() returns only then.
  std::unique_lock lock(mutex_);
  while (!server_->is_running() && !listenerDone_) {
    changed_.wait_for(lock, std::chrono::milliseconds(1));
  }
  return !listenerDone_;
}

void HttpTestServer::warmUp(int port) {
  // cpp-httplib is not built for ThreadSanitizer, which cannot see it fill its function-local
  // statics on its first request and would take the first concurrent requests for a race. One
  // request answered before any test's orders that first use before all others.
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(5));
  client.Get("/");
  std::lock_guard lock(mutex_);
  warmingUp_ = false;
}

void HttpTestServer::stop() {
  if (!server_) return;
  int port = -1;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    running_ = false;
    port = port_;
  }
  changed_.notify_all();
  server_->stop();
  // The listener ends once every connection thread has; a connection that has sent nothing yet
  // would keep its thread waiting for a request, so connections still open are shut down.
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return listenerDone_; })) {
    lock.unlock();
    shutDownConnections(port, -1);
    lock.lock();
  }
  lock.unlock();
  listener_.join();
  server_.reset();
}

bool HttpTestServer::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

int HttpTestServer::port() const {
  std::lock_guard lock(mutex_);
  return port_;
}

std::string HttpTestServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port()); }

void HttpTestServer::on(std::string method, std::string path, Response response) {
  on(std::move(method), std::move(path),
     [response = std::move(response)](const RecordedRequest&) { return response; });
}

void HttpTestServer::on(std::string method, std::string path, Responder responder) {
  std::lock_guard lock(mutex_);
  routes_[{std::move(method), std::move(path)}] = std::move(responder);
}

void HttpTestServer::setDefault(Response response) {
  std::lock_guard lock(mutex_);
  fallback_ = [response = std::move(response)](const RecordedRequest&) { return response; };
}

std::size_t HttpTestServer::release(std::string_view path) {
  std::size_t released = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, held] : held_) {
      if (held.released || held.path != path) continue;
      held.released = true;
      ++released;
    }
  }
  changed_.notify_all();
  return released;
}

std::size_t HttpTestServer::release(std::string_view path, const Response& answer) {
  std::size_t released = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, held] : held_) {
      if (held.released || held.path != path) continue;
      held.released = true;
      held.answer = answer;
      ++released;
    }
  }
  changed_.notify_all();
  return released;
}

std::size_t HttpTestServer::releaseAll() {
  std::size_t released = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, held] : held_) {
      if (held.released) continue;
      held.released = true;
      ++released;
    }
  }
  changed_.notify_all();
  return released;
}

std::size_t HttpTestServer::heldCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [id, held] : held_) {
    if (!held.released) ++count;
  }
  return count;
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> HttpTestServer::requestsTo(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

bool HttpTestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void HttpTestServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void HttpTestServer::setRequestObserver(RequestObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void HttpTestServer::serve(const httplib::Request& request, httplib::Response& reply) {
  {
    std::lock_guard lock(mutex_);
    if (warmingUp_) {
      reply.status = 204;
      return;
    }
  }
  const RecordedRequest recorded = record(request);
  // The answer is chosen before the request is recorded, so that a test that has seen a held
  // request can always release it.
  Response response = responderFor(recorded)(recorded);
  std::optional<std::uint64_t> heldId;
  RequestObserver observer;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(recorded);
    if (response.disposition == Response::Disposition::kHold) {
      heldId = nextHeldId_++;
      held_.emplace(*heldId, Held{.path = recorded.path, .released = false, .answer = {}});
    }
    observer = observer_;
  }
  changed_.notify_all();
  // A test waiting in virtual time for the server's state (a request seen, one held) hears of it
  // like of any post from another thread.
  if (auto scheduler = scheduler_.lock()) scheduler->wake();
  if (observer) observer(recorded);

  std::optional<Response> chosen = std::move(response);
  if (heldId) chosen = awaitRelease(*heldId, std::move(*chosen));
  if (!chosen || !sleepUnlessStopped(chosen->delay) ||
      chosen->disposition == Response::Disposition::kDrop) {
    shutDownConnections(request.local_port, request.remote_port);
    return;
  }
  if (chosen->disposition == Response::Disposition::kRaw) {
    shutDownConnections(request.local_port, request.remote_port, chosen->body);
    return;
  }
  answer(*chosen, reply);
}

HttpTestServer::Responder HttpTestServer::responderFor(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  const auto route = routes_.find({request.method, request.path});
  return route != routes_.end() ? route->second : fallback_;
}

std::optional<Response> HttpTestServer::awaitRelease(std::uint64_t id, Response answer) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return held_.at(id).released || stopping_; });
  Held held = std::move(held_.at(id));
  held_.erase(id);
  if (!held.released) return std::nullopt;
  Response released = held.answer.value_or(std::move(answer));
  if (released.disposition == Response::Disposition::kHold) {
    released.disposition = Response::Disposition::kAnswer;
  }
  return released;
}

bool HttpTestServer::sleepUnlessStopped(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  if (delay <= std::chrono::milliseconds::zero()) return !stopping_;
  return !changed_.wait_for(lock, delay, [this] { return stopping_; });
}

}  // namespace orvane::test
