#include "platform/system/NetworkThread.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/base/Error.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/PathMonitor.h"
#include "platform/system/URLSession.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(NetworkThreadTest, MapsCurlResultsToThePlatformCodes) {
  struct Case {
    int curl;
    long osErrno;
    int64_t code;
  };
  const Case cases[] = {
      {CURLE_OK, 0, 0},
      {CURLE_OPERATION_TIMEDOUT, 0, NSURLErrorTimedOut},
      {CURLE_COULDNT_RESOLVE_HOST, 0, NSURLErrorCannotFindHost},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, NSURLErrorCannotConnectToHost},
      {CURLE_COULDNT_CONNECT, EHOSTUNREACH, NSURLErrorCannotConnectToHost},
      {CURLE_COULDNT_CONNECT, ENETUNREACH, NSURLErrorNotConnectedToInternet},
      {CURLE_GOT_NOTHING, 0, NSURLErrorNetworkConnectionLost},
      {CURLE_RECV_ERROR, ECONNRESET, NSURLErrorNetworkConnectionLost},
      {CURLE_SEND_ERROR, EPIPE, NSURLErrorNetworkConnectionLost},
      {CURLE_PARTIAL_FILE, 0, NSURLErrorNetworkConnectionLost},
      {CURLE_UNSUPPORTED_PROTOCOL, 0, NSURLErrorBadServerResponse},  // an answer without HTTP
      {CURLE_URL_MALFORMAT, 0, NSURLErrorBadURL},
      {CURLE_WEIRD_SERVER_REPLY, 0, NSURLErrorCannotParseResponse},
      {CURLE_SSL_CONNECT_ERROR, 0, NSURLErrorSecureConnectionFailed},
      {CURLE_PEER_FAILED_VERIFICATION, 0, NSURLErrorServerCertificateUntrusted},
      {CURLE_TOO_MANY_REDIRECTS, 0, NSURLErrorHTTPTooManyRedirects},
      {CURLE_ABORTED_BY_CALLBACK, 0, NSURLErrorCancelled},
      {CURLE_OUT_OF_MEMORY, 0, NSURLErrorUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(URLErrorCodeForCurlResult(c.curl, c.osErrno), c.code) << "curl " << c.curl;
  }
}

TEST(NetworkThreadTest, URLErrorsCarryTheDomainTextAndFailingURL) {
  const Error error = makeURLError(NSURLErrorTimedOut, "https://h/x?a=1");
  EXPECT_EQ(error.domain, "NSURLErrorDomain");
  EXPECT_EQ(error.code, -1001);
  EXPECT_EQ(error.localizedDescription(), "The request timed out.");
  EXPECT_EQ(error.userInfo["NSErrorFailingURLStringKey"], "https://h/x?a=1");
  EXPECT_EQ(makeURLError(NSURLErrorCannotFindHost, "").localizedDescription(),
            "A server with the specified hostname could not be found.");
}

// A server that keeps connections open, answering every request on a connection in turn, and
// counts the connections it accepted.
class KeepAliveServer {
 public:
  KeepAliveServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 64) != 0) {
      ADD_FAILURE() << "keep-alive server: " << errnoText(errno);
    }
    socklen_t size = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~KeepAliveServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int accepted() const { return accepted_.load(); }
  int answered() const { return answered_.load(); }

 private:
  void serve() {
    std::vector<int> connections;
    std::vector<std::string> pending;
    while (!stopping_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (int fd : connections) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        connections.push_back(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
        pending.emplace_back();
        ++accepted_;
      }
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t got = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
        if (got <= 0) continue;
        std::string& text = pending[i - 1];
        text.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = text.find("\r\n\r\n")) != std::string::npos;) {
          text.erase(0, end + 4);
          static constexpr char kAnswer[] =
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
          ++answered_;  // before the answer leaves, so a client that has it sees the count
          ::send(fds[i].fd, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
        }
      }
    }
    for (int fd : connections) ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

class NetworkThreadSessionTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
    env.scheduler().setSettlePeriod(milliseconds(50));
  }
  void TearDown() override {
    NetworkThread::shutdown();
    PathMonitor::Sandbox::clearForcedPath();
  }
};

TEST_F(NetworkThreadSessionTest, SequentialRequestsReuseOneConnection) {
  KeepAliveServer server;
  const int64_t openedBefore = NetworkThread::shared()->connectionsOpened();
  for (int i = 0; i < 4; ++i) {
    int calls = 0;
    std::optional<std::string> body;
    URLSession::sharedSession()
        .dataTaskWithURL(*URL::withString(server.baseURL() + "/r" + std::to_string(i)),
                         [&](auto data, auto, auto) {
                           ++calls;
                           body = data;
                         })
        ->resume();
    ASSERT_TRUE(env.runUntil([&] { return calls == 1; }));
    EXPECT_EQ(body, "ok");
  }
  EXPECT_EQ(server.answered(), 4);
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_EQ(NetworkThread::shared()->connectionsOpened() - openedBefore, 1);
}

// Requests made together open at most a connection each; the next ones made together find them
// all still open, however many finished before the last, so no round opens more than that.
TEST_F(NetworkThreadSessionTest, ConcurrentRequestsKeepTheirConnectionsForTheNextOnes) {
  constexpr int kTogether = 50;
  KeepAliveServer server;
  const int64_t openedBefore = NetworkThread::shared()->connectionsOpened();
  auto together = [&] {
    int calls = 0;
    for (int i = 0; i < kTogether; ++i) {
      URLSession::sharedSession()
          .dataTaskWithURL(*URL::withString(server.baseURL() + "/r" + std::to_string(i)),
                           [&](auto data, auto, auto) {
                             ++calls;
                             EXPECT_EQ(data, "ok");
                           })
          ->resume();
    }
    return env.runUntil([&] { return calls == kTogether; });
  };
  for (int round = 0; round < 8; ++round) ASSERT_TRUE(together());
  EXPECT_EQ(server.answered(), 8 * kTogether);
  EXPECT_GE(server.accepted(), 1);
  EXPECT_LE(server.accepted(), kTogether);
  EXPECT_EQ(NetworkThread::shared()->connectionsOpened() - openedBefore, server.accepted());
}

TEST_F(NetworkThreadSessionTest, StoppingDropsTransfersWithoutPostingAndTheThreadStartsAgain) {
  test::HttpTestServer server;
  ASSERT_TRUE(server.start());
  server.on("GET", "/held", test::Response::text("late").held());
  server.on("GET", "/ok", test::Response::text("ok"));

  int heldCalls = 0;
  URLSession::sharedSession()
      .dataTaskWithURL(*URL::withString(server.baseURL() + "/held"),
                       [&](auto, auto, auto) { ++heldCalls; })
      ->resume();
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));
  EXPECT_TRUE(NetworkThread::shared()->isRunning());
  NetworkThread::shutdown();
  EXPECT_FALSE(NetworkThread::shared()->isRunning());
  EXPECT_TRUE(env.scheduler().outstandingExternalWork().empty());
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_EQ(heldCalls, 0);

  int okCalls = 0;
  std::optional<std::string> body;
  URLSession::sharedSession()
      .dataTaskWithURL(*URL::withString(server.baseURL() + "/ok"),
                       [&](auto data, auto, auto) {
                         ++okCalls;
                         body = data;
                       })
      ->resume();
  ASSERT_TRUE(env.runUntil([&] { return okCalls == 1; }));
  EXPECT_EQ(body, "ok");
  EXPECT_EQ(heldCalls, 0);
}

TEST_F(NetworkThreadSessionTest, CompletionsRunOnTheNamedNetworkThread) {
  std::string name;
  bool done = false;
  NetworkThread::shared()->start(
      URLRequest(*URL::withString("http://127.0.0.1:1/")),
      [&](TransferResult result) {
        name = dispatch::currentThreadName();
        const int64_t code = result.error ? result.error->code : 0;
        dispatch::mainQueue().async([&done, code] {
          EXPECT_EQ(code, NSURLErrorCannotConnectToHost);
          done = true;
        });
      },
      nullptr);
  ASSERT_TRUE(env.runUntil([&] { return done; }));
  EXPECT_EQ(name, NetworkThread::kThreadName);
}

}  // namespace
}  // namespace orvane::platform
