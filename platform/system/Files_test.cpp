#include "platform/system/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/system/StorageBackend.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    Files::setDataDirectory(root_);
  }
  void TearDown() override {
    Files::setDataDirectory({});
    fs::remove_all(root_);
  }

  static mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  static std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
};

TEST_F(FilesTest, DefaultDataDirectoryFollowsTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string bundleId;
    std::string expected;
  };
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
       "com.orvane.game",
       "/xdg/orvane/com.orvane.game"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "g", "/home/u/.local/share/orvane/g"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "g", "/home/u/.local/share/orvane/g"},
      {{{"TMPDIR", "/var/tmp"}}, "g", "/var/tmp/orvane/g"},
      {{}, "g", "/tmp/orvane/g"},
      {{{"HOME", "/h"}}, "../evil/id", "/h/.local/share/orvane/..%2Fevil%2Fid"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Files::defaultDataDirectory(c.environment, c.bundleId), fs::path(c.expected))
        << c.expected;
  }
}

TEST_F(FilesTest, SafeFileNamesStayInTheirFolderAndNeverCollide) {
  const std::string names[] = {"", ".", "..", "...", "a/b", "a_b", "a%2Fb", "com.x", "ü", "a b"};
  std::set<std::string> seen;
  for (const auto& name : names) {
    std::string safe = Files::safeFileName(name);
    EXPECT_EQ(safe.find('/'), std::string::npos) << name;
    EXPECT_NE(safe, ".");
    EXPECT_NE(safe, "..");
    EXPECT_FALSE(safe.empty());
    EXPECT_TRUE(seen.insert(safe).second) << name << " -> " << safe;
  }
  EXPECT_EQ(Files::safeFileName("com.orvane.game-1_2"), "com.orvane.game-1_2");
}

TEST_F(FilesTest, StandardFoldersAreCreatedUnderTheDataFolderOnDemand) {
  const std::pair<fs::path, const char*> folders[] = {
      {Files::documentsDirectory(), "Documents"},   {Files::libraryDirectory(), "Library"},
      {Files::cachesDirectory(), "Library/Caches"}, {Files::temporaryDirectory(), "tmp"},
      {Files::keychainDirectory(), "Keychains"},
  };
  for (const auto& [path, relative] : folders) {
    EXPECT_EQ(path, root_ / relative);
    EXPECT_TRUE(fs::is_directory(path)) << relative;
  }
}

TEST_F(FilesTest, WithoutADataFolderThereAreNoFoldersAndWritesFail) {
  Files::setDataDirectory({});
  EXPECT_TRUE(Files::documentsDirectory().empty());
  EXPECT_TRUE(Files::cachesDirectory().empty());
  auto result = Files::writeAtomically(Files::documentsDirectory() / "x.json", "{}");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("absolute"), std::string::npos) << result.error;
}

TEST_F(FilesTest, WriteAtomicallyReplacesTheWholeFileWithTheAskedMode) {
  mode_t previousMask = ::umask(077);  // the mode must not depend on the umask
  fs::path path = root_ / "deep" / "er" / "state.json";
  ASSERT_TRUE(Files::writeAtomically(path, "first version, longer than the second"));
  EXPECT_EQ(modeOf(path), 0644u);
  ASSERT_TRUE(Files::writeAtomically(path, std::string("v2\0bytes", 8), 0600));
  ::umask(previousMask);
  EXPECT_EQ(Files::readFile(path), std::string("v2\0bytes", 8));
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(namesIn(path.parent_path()), std::vector<std::string>{"state.json"});
}

// A process id no process can have: one above the kernel's largest.
pid_t endedProcessId() {
  long largest = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> largest;
  return static_cast<pid_t>(largest + 1);
}

TEST_F(FilesTest, TemporariesOfInterruptedWritesAreRemovedBeforeTheNextWrite) {
  const fs::path path = root_ / "state.json";
  const std::string own = std::to_string(::getpid());
  const std::string ended = std::to_string(endedProcessId());
  struct Planted {
    std::string name;
    bool kept;
  };
  const Planted planted[] = {
      {".state.json.tmp-" + own + "-900", false},  // this process's, no write has it open
      {".state.json.tmp-" + ended + "-3", false},  // a process that has ended
      {".state.json.tmp-1-3", true},               // a process still running
      {".other.json.tmp-" + own + "-1", true},     // another file's
      {".state.json.tmp-x-1", true},               // names not of ours
      {".state.json.tmp-" + own + "-", true},
      {"state.json.tmp-" + own + "-1", true},
  };
  std::vector<std::string> expected = {"state.json"};
  for (const auto& p : planted) {
    std::ofstream(root_ / p.name) << std::string(1000, 'x');
    if (p.kept) expected.push_back(p.name);
  }
  fs::create_directory(root_ / (".state.json.tmp-" + ended + "-4"));  // not a file
  expected.push_back(".state.json.tmp-" + ended + "-4");
  std::sort(expected.begin(), expected.end());

  ASSERT_TRUE(Files::writeAtomically(path, "new"));
  EXPECT_EQ(namesIn(root_), expected);
  EXPECT_EQ(Files::readFile(path), "new");
  EXPECT_EQ(Files::removeStaleTemporaries(path), 0u);
}

TEST_F(FilesTest, LoadingAStoredDocumentRemovesItsInterruptedWrites) {
  FileStorageBackend storage([this] { return root_ / "Preferences"; }, ".json", 0600);
  const fs::path path = storage.pathFor("suite");
  ASSERT_TRUE(storage.save("suite", "{}"));
  const fs::path left = path.parent_path() / ("." + path.filename().string() + ".tmp-" +
                                              std::to_string(endedProcessId()) + "-7");
  std::ofstream(left) << "{\"half\":";
  EXPECT_EQ(storage.load("suite").bytes, "{}");
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(namesIn(path.parent_path()), std::vector<std::string>{path.filename().string()});
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  fs::path blocked = root_ / "blocked";
  fs::create_directories(blocked / "child");  // a folder cannot be replaced by a file
  auto result = Files::writeAtomically(blocked, "new");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(blocked.string()), std::string::npos) << result.error;
  EXPECT_TRUE(fs::is_directory(blocked / "child"));
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"blocked"});
}

TEST_F(FilesTest, ReadFileAnswersNoneForWhatIsNotAReadableFile) {
  EXPECT_EQ(Files::readFile(root_ / "missing"), std::nullopt);
  EXPECT_EQ(Files::readFile(root_), std::nullopt);
  std::ofstream(root_ / "empty").close();
  EXPECT_EQ(Files::readFile(root_ / "empty"), "");
}

TEST_F(FilesTest, MoveAsideKeepsTheBadFileForInspection) {
  fs::path path = root_ / "prefs.json";
  ASSERT_TRUE(Files::writeAtomically(path, "torn{"));
  auto aside = Files::moveAside(path);
  ASSERT_TRUE(aside);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(aside->parent_path(), root_);
  EXPECT_EQ(aside->filename().string().rfind("prefs.json.corrupt-", 0), 0u);
  EXPECT_EQ(Files::readFile(*aside), "torn{");
}

TEST_F(FilesTest, RemoveContentsEmptiesTheDataFolderButKeepsTheKeychain) {
  ASSERT_TRUE(Files::writeAtomically(Files::documentsDirectory() / "save.json", "{}"));
  ASSERT_TRUE(Files::writeAtomically(Files::cachesDirectory() / "events", "[]"));
  ASSERT_TRUE(Files::writeAtomically(Files::keychainDirectory() / "keychain.json", "{}", 0600));
  Files::removeContents();
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"Keychains"});
  EXPECT_EQ(Files::readFile(root_ / "Keychains" / "keychain.json"), "{}");
  EXPECT_TRUE(fs::is_directory(Files::documentsDirectory()));
}

}  // namespace
}  // namespace orvane::platform
