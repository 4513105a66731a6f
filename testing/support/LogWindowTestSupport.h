#pragma once

// Pieces of the on-screen log window's tests: the standard descriptors kept safe, and a window
// shown over a key window.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/HostInfo.h"
#include "sdk/foundation/log/RealTimeLogWindow.h"
#include "testing/support/UITestSupport.h"

namespace orvane::test {

// Keeps duplicates of descriptors 1 and 2 and puts them back when it goes, whatever the test did
// with them, so a failing capture never swallows the test runner's output.
class StandardStreamsGuard {
 public:
  StandardStreamsGuard()
      : out_(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)),
        err_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {}
  ~StandardStreamsGuard() {
    if (out_ >= 0) {
      ::dup2(out_, STDOUT_FILENO);
      ::close(out_);
    }
    if (err_ >= 0) {
      ::dup2(err_, STDERR_FILENO);
      ::close(err_);
    }
  }
  StandardStreamsGuard(const StandardStreamsGuard&) = delete;
  StandardStreamsGuard& operator=(const StandardStreamsGuard&) = delete;

  // Whether descriptor `which` (1 or 2) is the file it was when the guard was made.
  bool isOriginal(int which) const {
    struct stat now {};
    struct stat then {};
    const int kept = which == STDOUT_FILENO ? out_ : err_;
    if (::fstat(which, &now) != 0 || ::fstat(kept, &then) != 0) return false;
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino;
  }

 private:
  int out_;
  int err_;
};

// Writes straight to a descriptor, past any stdio buffering.
inline void writeTo(int descriptor, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
    if (count <= 0) return;
    done += static_cast<size_t>(count);
  }
}

// A log window over a key window on the phone, shown at once.
class LogWindowTest : public platform::ui::test::UITest {
 protected:
  void SetUp() override {
    platform::HostInfo::Sandbox::setMemory(4ULL << 30, std::nullopt);
    root = platform::ui::test::named("RootViewController");
    window = show(root);
    logWindow = RealTimeLogWindow::make(window->bounds());
    window->addSubview(logWindow);
    env.runUntilIdle();
  }
  void TearDown() override {
    logWindow.reset();
    env.runUntilIdle();
  }

  void showNow() {
    logWindow->showWithAnimation(false);
    settle();
  }
  // Queued work and the next redraw.
  void settle() {
    env.runUntilIdle();
    env.advance(std::chrono::milliseconds(100));
    env.runUntilIdle();
  }
  // The buffer's lines without their "[HH:mm:ss.SSS] " prefix.
  std::vector<std::string> lines() {
    env.runUntilIdle();
    std::vector<std::string> plain;
    for (const auto& line : logWindow->bufferSnapshot()) {
      plain.push_back(line.size() > 15 && line[0] == '[' ? line.substr(15) : line);
    }
    return plain;
  }
  bool holds(const std::string& text) {
    for (const auto& line : lines()) {
      if (line == text) return true;
    }
    return false;
  }
  size_t count(const std::string& fragment) {
    size_t found = 0;
    for (const auto& line : lines()) {
      if (line.find(fragment) != std::string::npos) ++found;
    }
    return found;
  }
  std::string shownText() const { return logWindow->logTextView()->text().value_or(""); }

  StandardStreamsGuard streams;
  std::shared_ptr<platform::ui::test::NamedController> root;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<RealTimeLogWindow> logWindow;
};

}  // namespace orvane::test
