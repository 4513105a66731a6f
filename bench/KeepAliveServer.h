#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::bench {

// The server of the network benchmarks: one fixed answer, uncompressed, on kept-alive
// connections (HTTP/1.1, a thread per connection), so that a request's time is the client's and
// not the server's compressing or a new connection's.
class KeepAliveServer {
 public:
  explicit KeepAliveServer(std::string body, std::string contentType = "application/json")
      : answer_("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 256);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptAll(); });
  }

  ~KeepAliveServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (const int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    for (auto& thread : threads_) thread.join();
    for (const int fd : connections_) ::close(fd);  // closed only here: no number is reused early
  }

  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;

  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Connections accepted so far: stays at the clients' count when they keep theirs.
  int connections() const { return accepted_.load(); }

 private:
  void acceptAll() {
    while (!stopping_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ++accepted_;
      std::lock_guard lock(mutex_);
      connections_.push_back(fd);
      threads_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Answers every request on the connection; a request is its head (no body is expected of a
  // benchmark's GET, but a Content-Length is skipped over).
  void serve(int fd) {
    std::string pending;
    char chunk[16384];
    for (;;) {
      const size_t end = pending.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t bodyBytes = 0;
        const size_t header = lowerFind(pending, "\r\ncontent-length:", end);
        if (header != std::string::npos) bodyBytes = std::stoul(pending.substr(header + 17));
        if (pending.size() >= end + 4 + bodyBytes) {
          pending.erase(0, end + 4 + bodyBytes);
          if (!writeAll(fd, answer_)) break;
          continue;
        }
      }
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      pending.append(chunk, static_cast<size_t>(n));
    }
  }

  static size_t lowerFind(const std::string& text, const char* key, size_t limit) {
    const size_t length = std::strlen(key);
    for (size_t at = 0; at + length <= limit + 2; ++at) {
      if (::strncasecmp(text.data() + at, key, length) == 0) return at;
    }
    return std::string::npos;
  }

  static bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  const std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
};

}  // namespace orvane::bench
