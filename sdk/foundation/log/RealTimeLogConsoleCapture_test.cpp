#include "sdk/foundation/log/RealTimeLogConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "testing/TestEnvironment.h"
#include "testing/support/LogWindowTestSupport.h"

namespace orvane {
namespace {

using Pieces = std::vector<std::string>;

TEST(RealTimeLogConsoleCaptureTest, PiecesOfAChunk) {
  std::string carry;
  EXPECT_EQ(RealTimeLogConsoleCapture::piecesOfChunk(carry, "one\ntwo\r\n\nthree"),
            (Pieces{"[Console] one", "[Console] two", "[Console] three"}));
  EXPECT_TRUE(RealTimeLogConsoleCapture::piecesOfChunk(carry, "").empty());
  // Logger lines come through the monitor instead.
  EXPECT_EQ(RealTimeLogConsoleCapture::piecesOfChunk(
                carry, "2026-01-01 08:00:00.000 INFO [Main] [AD] x\nplain\n"),
            (Pieces{"[Console] plain"}));
  // Bytes that are no UTF-8 drop the chunk.
  EXPECT_TRUE(RealTimeLogConsoleCapture::piecesOfChunk(carry, "bad \xff byte\n").empty());
  EXPECT_TRUE(carry.empty());
  // A character cut between two reads waits for its end.
  const std::string word = "日志";
  EXPECT_EQ(RealTimeLogConsoleCapture::piecesOfChunk(carry, word.substr(0, 4)),
            (Pieces{"[Console] 日"}));
  EXPECT_EQ(carry, word.substr(3, 1));
  EXPECT_EQ(RealTimeLogConsoleCapture::piecesOfChunk(carry, word.substr(4) + "\n"),
            (Pieces{"[Console] 志"}));
  EXPECT_TRUE(carry.empty());
}

class ConsoleCaptureTest : public test::OrvaneTest {
 protected:
  // Lines as the reader hands them over, posted to the main queue as the window does with its
  // own queue.
  RealTimeLogConsoleCapture::LineHandler handler() {
    return [lines = lines_](std::string line) {
      platform::dispatch::mainQueue().async(
          [lines, line = std::move(line)] { lines->push_back(line); });
    };
  }
  bool waitFor(size_t count) {
    return env.runUntil([&] { return lines_->size() >= count; });
  }

  test::StandardStreamsGuard streams;
  std::shared_ptr<Pieces> lines_ = std::make_shared<Pieces>();
};

TEST_F(ConsoleCaptureTest, BothDescriptorsReachTheHandlerUntilStopped) {
  RealTimeLogConsoleCapture capture;
  EXPECT_EQ(capture.savedStdout(), -1);
  ASSERT_TRUE(capture.start(handler()));
  EXPECT_TRUE(capture.isRunning());
  EXPECT_GE(capture.savedStdout(), 0);
  EXPECT_GE(capture.savedStderr(), 0);
  EXPECT_FALSE(streams.isOriginal(1));
  EXPECT_FALSE(streams.isOriginal(2));
  EXPECT_FALSE(capture.start(handler())) << "one capture at a time";

  test::writeTo(1, "to standard output\n");
  ASSERT_TRUE(waitFor(1));
  test::writeTo(2, "to standard error\n");
  ASSERT_TRUE(waitFor(2));
  std::printf("through stdio\n");
  std::fflush(stdout);
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(*lines_, (Pieces{"[Console] to standard output", "[Console] to standard error",
                             "[Console] through stdio"}));

  capture.stop();
  EXPECT_FALSE(capture.isRunning());
  EXPECT_EQ(capture.savedStdout(), -1);
  EXPECT_EQ(capture.savedStderr(), -1);
  EXPECT_TRUE(streams.isOriginal(1));
  EXPECT_TRUE(streams.isOriginal(2));
  capture.stop();  // twice is harmless
  env.runUntilIdle();
  EXPECT_EQ(lines_->size(), 3u);
}

TEST_F(ConsoleCaptureTest, WhatIsWrittenBeforeTheStopStillArrives) {
  RealTimeLogConsoleCapture capture;
  ASSERT_TRUE(capture.start(handler()));
  test::writeTo(2, "last words\n");
  capture.stop();
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(lines_->front(), "[Console] last words");
  // It can start again.
  ASSERT_TRUE(capture.start(handler()));
  test::writeTo(1, "again\n");
  ASSERT_TRUE(waitFor(2));
}

TEST_F(ConsoleCaptureTest, DestroyingACaptureRestoresTheDescriptors) {
  {
    RealTimeLogConsoleCapture capture;
    ASSERT_TRUE(capture.start(handler()));
  }
  EXPECT_TRUE(streams.isOriginal(1));
  EXPECT_TRUE(streams.isOriginal(2));
}

}  // namespace
}  // namespace orvane
