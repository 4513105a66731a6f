#include "platform/base/UUID.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace orvane::platform {
namespace {

TEST(UUIDTest, FreshUUIDsAreVersion4InUpperCase) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    std::string text = UUID::make();
    ASSERT_TRUE(UUID::isValid(text)) << text;
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 500u);
}

// Identifiers are drawn from a pool of random bytes per thread: a forked child must not hand out
// what its parent will.
TEST(UUIDTest, AForkedChildDrawsOtherUUIDsThanItsParent) {
  (void)UUID::make();  // the pool is filled and holds more
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string text = UUID::make();
    const bool written = ::write(fds[1], text.data(), text.size()) == 36;
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  const std::string ours = UUID::make();
  std::string theirs(36, '\0');
  size_t got = 0;
  while (got < theirs.size()) {
    const ssize_t n = ::read(fds[0], theirs.data() + got, theirs.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, 36u);
  EXPECT_TRUE(UUID::isValid(theirs)) << theirs;
  EXPECT_NE(theirs, ours);
}

TEST(UUIDTest, ValidatesTheTextForm) {
  const std::pair<const char*, bool> cases[] = {
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
      {"00000000-0000-0000-0000-000000000000", true},
      {"", false},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", false},
      {"E621E1F8C36C-495A-93FC-0C247A3E6E5F-", false},
      {"G621E1F8-C36C-495A-93FC-0C247A3E6E5F", false},
      {"{621E1F8-C36C-495A-93FC-0C247A3E6E5F}", false},
      {"E621E1F8 C36C 495A 93FC 0C247A3E6E5F", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(UUID::isValid(text), valid) << text;
  }
}

TEST(UUIDTest, ParsedTextPrintsInUpperCase) {
  auto uuid = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(uuid.has_value());
  EXPECT_EQ(uuid->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(uuid->bytes()[0], 0xE6);
  EXPECT_EQ(uuid->bytes()[15], 0x5F);
  UUID fresh;
  EXPECT_EQ(UUID::fromString(fresh.UUIDString()), fresh);
}

}  // namespace
}  // namespace orvane::platform
