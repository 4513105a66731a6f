#include "sdk/foundation/log/RealTimeLogConsoleCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

#include "sdk/foundation/log/RealTimeLogLines.h"

namespace orvane {

namespace {

void closeQuietly(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

void flushStandardStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

// The length of the longest prefix made of whole UTF-8 sequences, and whether the bytes before
// an incomplete tail are valid.
bool completePrefix(const std::string& bytes, size_t& complete) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
    } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
      length = 4;
    } else {
      return false;
    }
    if (i + length > bytes.size()) break;  // the tail waits for the next chunk
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  complete = i;
  return true;
}

}  // namespace

RealTimeLogConsoleCapture::~RealTimeLogConsoleCapture() { stop(); }

bool RealTimeLogConsoleCapture::isRunning() const {
  std::lock_guard lock(mutex_);
  return pipe_[0] >= 0;
}

int RealTimeLogConsoleCapture::savedStdout() const {
  std::lock_guard lock(mutex_);
  return savedStdout_;
}

int RealTimeLogConsoleCapture::savedStderr() const {
  std::lock_guard lock(mutex_);
  return savedStderr_;
}

bool RealTimeLogConsoleCapture::start(LineHandler handler) {
  std::lock_guard lock(mutex_);
  if (pipe_[0] >= 0) return false;
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  int savedOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  int savedErr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  flushStandardStreams();
  if (savedOut < 0 || savedErr < 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
    closeQuietly(savedOut);
    closeQuietly(savedErr);
    closeQuietly(ends[0]);
    closeQuietly(ends[1]);
    return false;
  }
  if (::dup2(ends[1], STDERR_FILENO) < 0) {
    ::dup2(savedOut, STDOUT_FILENO);
    closeQuietly(savedOut);
    closeQuietly(savedErr);
    closeQuietly(ends[0]);
    closeQuietly(ends[1]);
    return false;
  }
  pipe_[0] = ends[0];
  pipe_[1] = ends[1];
  savedStdout_ = savedOut;
  savedStderr_ = savedErr;
  reader_ = std::thread([this, descriptor = ends[0], handler = std::move(handler)]() mutable {
    read(descriptor, std::move(handler));
  });
  return true;
}

void RealTimeLogConsoleCapture::stop() {
  std::thread reader;
  int readEnd = -1;
  {
    std::lock_guard lock(mutex_);
    if (pipe_[0] < 0) return;
    flushStandardStreams();
    // Once 1 and 2 point back, the pipe's own writing end is its last: closing it ends the
    // reader at the end of what was written.
    ::dup2(savedStdout_, STDOUT_FILENO);
    ::dup2(savedStderr_, STDERR_FILENO);
    closeQuietly(savedStdout_);
    closeQuietly(savedStderr_);
    closeQuietly(pipe_[1]);
    readEnd = std::exchange(pipe_[0], -1);
    reader = std::move(reader_);
  }
  if (reader.joinable()) reader.join();
  if (readEnd >= 0) ::close(readEnd);
}

std::vector<std::string> RealTimeLogConsoleCapture::piecesOfChunk(std::string& carry,
                                                                  const std::string& chunk) {
  std::string bytes = std::exchange(carry, std::string()) + chunk;
  size_t complete = 0;
  std::vector<std::string> pieces;
  if (bytes.empty() || !completePrefix(bytes, complete)) return pieces;  // dropped
  carry = bytes.substr(complete);
  bytes.resize(complete);
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string piece = bytes.substr(start, end - start);
    if (!piece.empty() && !RealTimeLogLines::isKVLogFormattedLine(piece)) {
      pieces.push_back("[Console] " + piece);
    }
    start = end + 1;
  }
  return pieces;
}

void RealTimeLogConsoleCapture::read(int descriptor, const LineHandler& handler) {
  std::string carry;
  std::vector<char> buffer(4096);
  while (true) {
    const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    for (auto& piece :
         piecesOfChunk(carry, std::string(buffer.data(), static_cast<size_t>(count)))) {
      if (handler) handler(std::move(piece));
    }
  }
}

}  // namespace orvane
