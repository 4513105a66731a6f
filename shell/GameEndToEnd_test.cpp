// orvane-game as a process: its command line, a run of the demo bundle, and its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One run of orvane-game (or of another program): standard output through a pipe (read as it
// comes), standard error to a file.
class Game {
 public:
  Game(const std::vector<std::string>& arguments, const fs::path& folder,
       const std::string& program = ORVANE_GAME_BINARY)
      : errPath_(folder / "stderr") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    out_ = pipeFds[0];
  }

  ~Game() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool started() const { return pid_ > 0; }

  // Reads standard output until `text` has come, the output ends or the time is up.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof(buffer));
      if (n <= 0) return false;  // the output ended
      output_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  // The exit status once the process has ended (all of its output read); -1 when it was killed or
  // did not end in time.
  int wait(std::chrono::milliseconds timeout = 30s) {
    waitForOutput(std::string(1, '\0'), timeout);  // reads until the output ends
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void signal(int number) { kill(pid_, number); }
  const std::string& output() const { return output_; }
  std::string errors() const { return readFile(errPath_); }

 private:
  fs::path errPath_;
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string output_;
};

class GameEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("orvane-game-test-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A copy of the demo bundle to change.
  fs::path copyOfDemo() {
    auto bundle = folder / "Game.app";
    fs::copy(ORVANE_EXAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    return bundle;
  }

  // Where each of `lines` first appears in `text`, in order; fails when one is missing or out of
  // order.
  static void expectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t from = 0;
    for (const auto& line : lines) {
      const size_t at = text.find(line, from);
      ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << text;
      from = at + line.size();
    }
  }

  fs::path folder;
};

TEST_F(GameEndToEndTest, HelpAndUnusableCommandLines) {
  Game help({"--help"}, folder);
  ASSERT_TRUE(help.started());
  EXPECT_EQ(help.wait(), 0);
  EXPECT_EQ(help.output().rfind("Usage: orvane-game BUNDLE_DIR", 0), 0u);

  Game none({}, folder);
  EXPECT_EQ(none.wait(), 2);
  EXPECT_NE(none.errors().find("orvane-game: no bundle folder given"), std::string::npos);

  Game missing({(folder / "nowhere").string()}, folder);
  EXPECT_EQ(missing.wait(), 2);
  EXPECT_NE(missing.errors().find("nowhere is not a folder"), std::string::npos);
}

TEST_F(GameEndToEndTest, TheDemoStartsRunsItsScriptAndEndsWhenTheTimeIsUp) {
  Game game({ORVANE_EXAMPLE_BUNDLE, "--data-dir", (folder / "data").string(), "--run-for", "1.5",
             "--debug-log"},
            folder);
  ASSERT_TRUE(game.started());
  ASSERT_EQ(game.wait(), 0) << game.errors();
  EXPECT_EQ(linesOf(game.output()),
            (std::vector<std::string>{"[game] main.js started", "[game] running for 1 s"}));
  expectInOrder(
      game.errors(),
      {"serviceClassPath: []", "[AppController] launch: service classes told",
       "[AppController] launch: window and engine (1170 x 2532 pixels)",
       "[AppController] launch: SDK started, window key, engine started",
       "[UIScene] window frame: {{0, 0}, {390, 844}}",
       "[AppDelegate] start hook: running jsb-adapter/jsb-builtin.js",
       "[orvane-game] run time over: terminating", "[AppController] applicationWillResignActive",
       "[AppController] applicationDidEnterBackground"});
}

TEST_F(GameEndToEndTest, ASignalEndsTheRunThroughTheApplicationsTermination) {
  for (int number : {SIGTERM, SIGINT}) {
    Game game({ORVANE_EXAMPLE_BUNDLE, "--data-dir", (folder / "data").string(), "--debug-log"},
              folder);
    ASSERT_TRUE(game.waitForOutput("[game] main.js started\n"));
    game.signal(number);
    ASSERT_EQ(game.wait(), 0) << game.errors();
    expectInOrder(game.errors(), {number == SIGTERM ? "[orvane-game] SIGTERM: terminating"
                                                    : "[orvane-game] SIGINT: terminating",
                                  "[AppController] applicationWillResignActive",
                                  "[AppController] applicationDidEnterBackground"});
  }
}

TEST_F(GameEndToEndTest, AScriptErrorIsLoggedAndTheGameRunsOn) {
  const auto bundle = copyOfDemo();
  std::ofstream(bundle / "main.js", std::ios::app)
      << "\nsetTimeout(function () { throw new Error('late failure'); }, 100);\n";
  Game game({bundle.string(), "--data-dir", (folder / "data").string(), "--run-for", "1.2"},
            folder);
  ASSERT_EQ(game.wait(), 0) << game.errors();
  expectInOrder(game.output(), {"[game] main.js started", "\nUncaught Exception:\n - location :  ",
                                " - msg : Error: late failure\n - detail : \n      Error: late "
                                "failure",
                                "[game] running for 1 s"});
}

TEST_F(GameEndToEndTest, SandboxProblemsAreReportedAndTheRunGoesOn) {
  const auto bundle = copyOfDemo();
  std::ofstream(bundle / "sandbox.json") << R"({"device": {"profile": "pad"}, "max": {}})";
  Game game({bundle.string(), "--data-dir", (folder / "data").string(), "--run-for", "0.5",
             "--debug-log"},
            folder);
  ASSERT_EQ(game.wait(), 0) << game.errors();
  EXPECT_NE(game.errors().find("orvane-game: max has no stand-in in this build"),
            std::string::npos);
  // The pad's screen: 820 x 1180 points at scale 2.
  EXPECT_NE(game.errors().find("[AppController] launch: window and engine (1640 x 2360 pixels)"),
            std::string::npos);
  EXPECT_NE(game.output().find("[game] main.js started"), std::string::npos);
}

TEST_F(GameEndToEndTest, TheRunScriptPrintsTheLaunchOrderThenTheScriptsLines) {
  Game help({ORVANE_RUN_SCRIPT, "--help"}, folder, "/bin/bash");
  EXPECT_EQ(help.wait(), 0);
  EXPECT_EQ(help.output().rfind("Usage: scripts/run", 0), 0u);

  Game run({ORVANE_RUN_SCRIPT, "--build-dir", ORVANE_BUILD_DIR, "--no-build", "--run-for", "1.5"},
           folder, "/bin/bash");
  ASSERT_EQ(run.wait(), 0) << run.errors();
  expectInOrder(run.output(),
                {"== launch order ==\n", "serviceClassPath: []\n",
                 "[AppController] launch: service classes told\n",
                 "[AppController] launch: window and engine (1170 x 2532 pixels)\n",
                 "[OrvaneSDKPublic] applicationDidFinishLaunching:withOptions:",
                 "[AppController] launch: SDK started, window key, engine started\n",
                 "[UIScene] window frame: {{0, 0}, {390, 844}}\n",
                 "[AppDelegate] start hook: running jsb-adapter/jsb-builtin.js and main.js\n",
                 "[orvane-game] run time over: terminating\n",
                 "[AppController] applicationWillResignActive\n", "\n== script ==\n",
                 "[game] main.js started\n", "[game] running for 1 s\n"});

  // A data folder to keep: made by the run, emptied by the next; one it did not make is left alone.
  const auto kept = folder / "kept";
  const std::vector<std::string> keep = {ORVANE_RUN_SCRIPT, "--build-dir", ORVANE_BUILD_DIR,
                                         "--no-build",      "--run-for",   "0.3",
                                         "--data-dir",      kept.string()};
  for (int i = 0; i < 2; ++i) {
    Game again(keep, folder, "/bin/bash");
    ASSERT_EQ(again.wait(), 0) << again.errors();
    EXPECT_NE(again.output().find("[game] main.js started\n"), std::string::npos);
    EXPECT_EQ(fs::exists(kept / "leftover"), false) << i;
    std::ofstream(kept / "leftover") << "from run " << i;
  }
  const auto foreign = folder / "foreign";
  fs::create_directories(foreign);
  std::ofstream(foreign / "notes.txt") << "mine";
  std::vector<std::string> intoForeign = keep;
  intoForeign.back() = foreign.string();
  Game refused(intoForeign, folder, "/bin/bash");
  EXPECT_EQ(refused.wait(), 2);
  EXPECT_NE(refused.errors().find("is not empty and is no data folder of scripts/run"),
            std::string::npos);
  EXPECT_EQ(readFile(foreign / "notes.txt"), "mine");
}

}  // namespace
