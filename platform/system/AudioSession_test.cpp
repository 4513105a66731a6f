#include "platform/system/AudioSession.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using AudioSessionTest = test::OrvaneTest;
using Call = AudioSession::Sandbox::Call;

TEST_F(AudioSessionTest, CategoryAndActivationAreSetAndRecorded) {
  auto& session = AudioSession::sharedInstance();
  EXPECT_EQ(session.category(), AudioSession::kCategorySoloAmbient);
  EXPECT_EQ(session.mode(), AudioSession::kModeDefault);
  EXPECT_FALSE(session.isActive());

  EXPECT_EQ(session.setCategory(AudioSession::kCategoryAmbient, AudioSession::kModeDefault,
                                AudioSession::kMixWithOthers),
            std::nullopt);
  EXPECT_EQ(session.setActive(true, AudioSession::kNotifyOthersOnDeactivation), std::nullopt);
  EXPECT_EQ(session.category(), "AVAudioSessionCategoryAmbient");
  EXPECT_EQ(session.categoryOptions(), 1u);
  EXPECT_TRUE(session.isActive());

  auto calls = AudioSession::Sandbox::calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Call::Kind::SetCategory);
  EXPECT_EQ(calls[0].category, "AVAudioSessionCategoryAmbient");
  EXPECT_EQ(calls[0].mode, "AVAudioSessionModeDefault");
  EXPECT_EQ(calls[0].options, 1u);
  EXPECT_EQ(calls[1].kind, Call::Kind::SetActive);
  EXPECT_TRUE(calls[1].active);
  EXPECT_EQ(calls[1].options, 1u);
  EXPECT_FALSE(calls[1].failed);

  // The setting belongs to the process run.
  env.restart();
  EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::kCategorySoloAmbient);
  EXPECT_FALSE(AudioSession::sharedInstance().isActive());
}

TEST_F(AudioSessionTest, ScriptedErrorsKeepTheFormerSetting) {
  auto& session = AudioSession::sharedInstance();
  const Error busy("NSOSStatusErrorDomain", 560557684, "Session activation failed");
  AudioSession::Sandbox::setCategoryError(busy);
  AudioSession::Sandbox::setActivationError(busy);

  EXPECT_EQ(session.setCategory(AudioSession::kCategoryAmbient, AudioSession::kModeDefault,
                                AudioSession::kMixWithOthers),
            busy);
  EXPECT_EQ(session.setActive(true), busy);
  EXPECT_EQ(session.category(), AudioSession::kCategorySoloAmbient);
  EXPECT_FALSE(session.isActive());
  auto calls = AudioSession::Sandbox::calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].failed);
  EXPECT_TRUE(calls[1].failed);

  AudioSession::Sandbox::setCategoryError(std::nullopt);
  EXPECT_EQ(session.setCategory(AudioSession::kCategoryPlayback, AudioSession::kModeDefault, 0),
            std::nullopt);
  EXPECT_EQ(session.setActive(true), busy) << "activation still fails";
  EXPECT_EQ(session.category(), AudioSession::kCategoryPlayback);

  AudioSession::Sandbox::reset();
  EXPECT_TRUE(AudioSession::Sandbox::calls().empty());
  EXPECT_EQ(session.setActive(true), std::nullopt);
}

}  // namespace
}  // namespace orvane::platform
