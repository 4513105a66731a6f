#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

// The process's standard output and standard error, captured for the on-screen log window:
// descriptors 1 and 2 are redirected into a pipe whose reading end a thread of its own reads.
// Each chunk read is decoded as UTF-8 and split at line breaks; every non-empty piece that is not
// a logger line (those reach the window through the logger's monitor) goes to the handler as
// "[Console] <piece>", on the reader thread. What is captured is not written on to the former
// descriptors. stop() restores both descriptors and returns once the reader has ended.
class RealTimeLogConsoleCapture {
 public:
  using LineHandler = std::function<void(std::string line)>;

  RealTimeLogConsoleCapture() = default;
  ~RealTimeLogConsoleCapture();
  RealTimeLogConsoleCapture(const RealTimeLogConsoleCapture&) = delete;
  RealTimeLogConsoleCapture& operator=(const RealTimeLogConsoleCapture&) = delete;

  // False, changing nothing, when a capture runs already or a step fails.
  bool start(LineHandler handler);
  void stop();
  bool isRunning() const;

  // The duplicates of descriptors 1 and 2 kept while capturing; -1 otherwise.
  int savedStdout() const;
  int savedStderr() const;

  // The pieces of one chunk that the handler receives (a test seam for the decoding rule): the
  // undecodable tail of a chunk is carried into `carry` for the next one.
  static std::vector<std::string> piecesOfChunk(std::string& carry, const std::string& chunk);

 private:
  void read(int descriptor, const LineHandler& handler);

  mutable std::mutex mutex_;
  int pipe_[2] = {-1, -1};
  int savedStdout_ = -1;
  int savedStderr_ = -1;
  std::thread reader_;
};

}  // namespace orvane
