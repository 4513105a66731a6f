// orvane-game as a process: its command line, a run of the demo bundle, its end, and the demo
// walking every road against orvane-devserver.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Json.h"
#include "testing/support/ChildProcessTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvane::Json;
namespace test = orvane::test;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened yields an empty string, so a comparison with expected content
  // fails without a separate check.
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  // getline drops the line ends, and a text that ends in a newline gives no empty last element.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One run of orvane-game (or of another program): standard output through a pipe (read as it
// comes), standard error to a file.
class Game : public test::ChildProcess {
 public:
  // Runs that share a folder also share the path of the standard error file, so the tests read one
  // run's errors before they start the next. The program argument lets the same class start bash
  // for the run script.
  Game(const std::vector<std::string>& arguments, const fs::path& folder,
       const std::string& program = ORVANE_GAME_BINARY,
       const std::map<std::string, std::string>& environment = {})
      : ChildProcess(program, arguments, folder / "stderr", environment) {}
};

class GameEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() /
             ("orvane-game-test-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier process could still be here.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A copy of the demo bundle to change.
  fs::path copyOfDemo() {
    auto bundle = folder / "Game.app";
    // Without an overwrite option the copy throws if the files already exist, so call this once
    // per test.
    fs::copy(ORVANE_EXAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    return bundle;
  }

  // Where each of `lines` first appears in `text`, in order; fails when one is missing or out of
  // order.
  static void expectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    // The search resumes behind the last match, so an entry listed twice must also appear twice in
    // the text. Other output may stand between the entries.
    size_t from = 0;
    for (const auto& line : lines) {
      const size_t at = text.find(line, from);
      // A failed ASSERT leaves only this helper; the calling test records the failure and goes on
      // with its next statement.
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
  // An unusable command line ends with status 2 and a message on standard error, while --help ends
  // with 0 and prints to standard output.
  EXPECT_EQ(none.wait(), 2);
  EXPECT_NE(none.errors().find("orvane-game: no bundle folder given"), std::string::npos);

  Game missing({(folder / "nowhere").string()}, folder);
  EXPECT_EQ(missing.wait(), 2);
  EXPECT_NE(missing.errors().find("nowhere is not a folder"), std::string::npos);
}

TEST_F(GameEndToEndTest, TheDemoStartsRunsItsScriptAndEndsWhenTheTimeIsUp) {
  // Three seconds leave room for the one-second timer line that is expected below.
  Game game({ORVANE_EXAMPLE_BUNDLE, "--data-dir", (folder / "data").string(), "--run-for", "3",
             "--debug-log"},
            folder);
  ASSERT_TRUE(game.started());
  ASSERT_EQ(game.wait(), 0) << game.errors();
  // The demo's steps follow from its second second on.
  const auto lines = linesOf(game.output());
  // The range taken below needs two elements; building it from a shorter list would run past the
  // end.
  ASSERT_GE(lines.size(), 2u) << game.output();
  // Only the first two lines are compared, because how many of the later steps fit in before the
  // time is up is not fixed.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
            (std::vector<std::string>{"[game] main.js started", "[game] running for 1 s"}));
  // The pixel size is the window frame times three: 390 x 3 = 1170 and 844 x 3 = 2532. The last
  // entries show that running out of time still takes the application through resigning active and
  // entering the background.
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
  // Both passes use the same data folder, so the second one also starts on what the first left
  // behind.
  for (int number : {SIGTERM, SIGINT}) {
    Game game({ORVANE_EXAMPLE_BUNDLE, "--data-dir", (folder / "data").string(), "--debug-log"},
              folder);
    // Waiting for the script's first line makes sure the signal meets a running game and not one
    // that is still starting.
    ASSERT_TRUE(game.waitForOutput("[game] main.js started\n"));
    game.signal(number);
    // Status 0 shows that the process ended by itself; a process killed by the signal's default
    // action would not exit normally.
    ASSERT_EQ(game.wait(), 0) << game.errors();
    expectInOrder(game.errors(), {number == SIGTERM ? "[orvane-game] SIGTERM: terminating"
                                                    : "[orvane-game] SIGINT: terminating",
                                  "[AppController] applicationWillResignActive",
                                  "[AppController] applicationDidEnterBackground"});
  }
}

TEST_F(GameEndToEndTest, AScriptErrorIsLoggedAndTheGameRunsOn) {
  const auto bundle = copyOfDemo();
  // Appending keeps the demo's own script intact. The error is thrown from a timer 100 ms later,
  // so it reaches the exception callback after main.js itself has finished.
  std::ofstream(bundle / "main.js", std::ios::app)
      << "\nsetTimeout(function () { throw new Error('late failure'); }, 100);\n";
  Game game({bundle.string(), "--data-dir", (folder / "data").string(), "--run-for", "2.5"},
            folder);
  ASSERT_EQ(game.wait(), 0) << game.errors();
  // The timer line has to come after the exception text, which is what proves that the game ran
  // on. The text in between follows the layout of AppDelegate::uncaughtExceptionText.
  expectInOrder(game.output(), {"[game] main.js started", "\nUncaught Exception:\n - location :  ",
                                " - msg : Error: late failure\n - detail : \n      Error: late "
                                "failure",
                                "[game] running for 1 s"});
}

TEST_F(GameEndToEndTest, SandboxProblemsAreReportedAndTheRunGoesOn) {
  const auto bundle = copyOfDemo();
  // Replaces the demo's file with one usable member and one unknown key, so a single run shows
  // that the first applies although the second is reported.
  std::ofstream(bundle / "sandbox.json") << R"({"device": {"profile": "pad"}, "max": {}})";
  Game game(
      {bundle.string(), "--data-dir", (folder / "data").string(), "--run-for", "2", "--debug-log"},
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
  // The script is passed to bash as its first argument, so the options after it belong to the
  // script and not to bash.
  Game help({ORVANE_RUN_SCRIPT, "--help"}, folder, "/bin/bash");
  EXPECT_EQ(help.wait(), 0);
  EXPECT_EQ(help.output().rfind("Usage: scripts/run", 0), 0u);

  Game run({ORVANE_RUN_SCRIPT, "--build-dir", ORVANE_BUILD_DIR, "--no-build", "--run-for", "3"},
           folder, "/bin/bash");
  ASSERT_EQ(run.wait(), 0) << run.errors();
  // The script prints its output in sections, so this is the order of the sections and not of
  // time: the termination lines stand before "main.js started" although they happened later.
  expectInOrder(
      run.output(),
      {"== launch order ==\n", "serviceClassPath: []\n",
       "[AppController] launch: service classes told\n",
       "[AppController] launch: window and engine (1170 x 2532 pixels)\n",
       "[OrvaneSDKPublic] applicationDidFinishLaunching:withOptions:",
       "[AppController] launch: SDK started, window key, engine started\n",
       "[UIScene] window frame: {{0, 0}, {390, 844}}\n",
       "[AppDelegate] start hook: running jsb-adapter/jsb-builtin.js and main.js\n",
       "[orvane-game] run time over: terminating\n",
       "[AppController] applicationWillResignActive\n", "\n== script ==\n",
       "[game] main.js started\n", "[game] running for 1 s\n", "\n== servers (http://127.0.0.1:"});

  // A data folder to keep: made by the run, emptied by the next; one it did not make is left alone.
  const auto kept = folder / "kept";
  // The folder must stay the last argument, because the refused run below replaces it through
  // back().
  const std::vector<std::string> keep = {ORVANE_RUN_SCRIPT, "--build-dir", ORVANE_BUILD_DIR,
                                         "--no-build",      "--run-for",   "1.5",
                                         "--data-dir",      kept.string()};
  // The first pass creates the folder and puts a marker in it at the end. Only the second pass can
  // show that the run empties its own folder; in the first one the marker cannot exist yet.
  for (int i = 0; i < 2; ++i) {
    Game again(keep, folder, "/bin/bash");
    ASSERT_EQ(again.wait(), 0) << again.errors();
    EXPECT_NE(again.output().find("[game] main.js started\n"), std::string::npos);
    EXPECT_EQ(fs::exists(kept / "leftover"), false) << i;
    std::ofstream(kept / "leftover") << "from run " << i;
  }
  // A folder with someone else's file in it must be refused with status 2, and the file must keep
  // its content.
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

// The demo against the devserver, both started here: every step of the script in order, the
// messages of the roads that answer, and what reached the servers.
TEST_F(GameEndToEndTest, TheDemoWalksEveryRoadAgainstTheDevserver) {
  const auto bundle = copyOfDemo();
  // Quicker outside world than the demo's own.
  std::ofstream(bundle / "sandbox.json") << R"({
    "device": {"profile": "phone"},
    "remoteNotifications": {"delayMs": 50},
    "store": {
      "products": [
        {"productId": "com.orvane.demo.gems", "title": "100 Gems", "price": 0.99,
         "currencyCode": "USD", "locale": "en_US@currency=USD"},
        {"productId": "com.orvane.demo.noads", "title": "No Ads", "price": 4.99,
         "currencyCode": "USD", "locale": "en_US@currency=USD"}
      ],
      "delayMs": 50
    }
  })";
  // Port 0 lets the system choose a free port, so the test does not collide with other servers.
  // The actual address is learned from the first line the server prints.
  test::ChildProcess server(ORVANE_DEVSERVER_BINARY, {"--port", "0"}, folder / "devserver.err");
  const std::string base = server.firstLine();
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << server.errors();

  // The variables point the game's services at the local server. The event address carries an
  // extra /event, which is why the event requests checked below have paths that begin with it.
  Game game({bundle.string(), "--data-dir", (folder / "data").string(), "--debug-log"}, folder,
            ORVANE_GAME_BINARY,
            {{"ORVANE_API_BASE_URL", base},
             {"ORVANE_DATA_HOST_URL", base},
             {"ORVANE_EVENT_BASE_URL", base + "/event"},
             {"ORVANE_IP_GEO_URL", base},
             {"ORVANE_PUBLIC_GEO_URL", base}});
  // The demo runs to its end without a time limit of its own; the 45 seconds only bound how long
  // the test waits for it.
  ASSERT_TRUE(game.waitForOutput("[game] demo finished\n", 45s)) << game.output();
  httplib::Client client("127.0.0.1", std::stoi(base.substr(base.rfind(':') + 1)));
  client.set_read_timeout(5, 0);
  // The event pipeline sends what it queued within its period (the devserver's: 2 s).
  Json held;
  // Asks every 100 ms for up to 15 seconds and leaves early once an event has arrived. Running out
  // of time is not a failure here; the check for sdk_init at the end would then fail and print the
  // last state held.
  for (const auto deadline = std::chrono::steady_clock::now() + 15s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(100ms)) {
    const auto state = client.Get("/__devserver/state");
    ASSERT_TRUE(state);
    held = Json::parse(state->body);
    if (!held["events"].empty()) break;
  }
  // The game is stopped only after the polling, since it has to be alive to send its queued
  // events. Once it has exited, the request list fetched below no longer grows through it.
  game.signal(SIGTERM);
  ASSERT_EQ(game.wait(), 0) << game.errors();

  // This pass covers only the order of the steps; the messages that answer them are matched
  // against the same output further down.
  expectInOrder(game.output(), {"[game] main.js started\n",
                                "[game] running for 1 s\n",
                                "[game] step language\n",
                                "[game] step login UUID\n",
                                "[game] step user data\n",
                                "[game] step JSON command\n",
                                "[game] step analytics\n",
                                "[game] step level start\n",
                                "[game] step level win\n",
                                "[game] step level lose\n",
                                "[game] step rewarded video\n",
                                "[game] step interstitial\n",
                                "[game] step banner hide\n",
                                "[game] step product list\n",
                                "[game] step purchase\n",
                                "[game] step acknowledgement\n",
                                "[game] step unacknowledged orders\n",
                                "[game] step restore\n",
                                "[game] step account bind\n",
                                "[game] step account state\n",
                                "[game] step account unbind\n",
                                "[game] demo finished\n"});
  // The step lines alone would not reveal a script error or a refused call, so both are ruled out
  // separately.
  EXPECT_EQ(game.output().find("Uncaught Exception"), std::string::npos) << game.output();
  EXPECT_EQ(game.output().find(" refused: "), std::string::npos) << "every road is in the bridge";
  // The messages of the roads, each after its step.
  expectInOrder(
      game.output(),
      {"[game] step user data\n",
       R"([game] iOSSendUserMsg "{\"level\":3,\"coins\":120}")",
       "[game] step JSON command\n",
       R"([game] iOSSendUserMsg "{\"cmd\":\"progress\",\"data\":{\"level\":3}}")",
       "[game] step rewarded video\n",
       R"([game] iOSSendMsg "playAds")",
       R"([game] iOSSendMsg "rewardPlayEnd")",
       R"([game] iOSSendMsg "playAdsEnd")",
       "[game] step interstitial\n",
       R"([game] iOSSendMsg "playAds")",
       R"([game] iOSSendMsg "playAdsEnd")",
       R"([game] iOSSendMsg "interstitialClose")",
       "[game] step product list\n",
       R"([game] iOSSendMsg "gaiIOSProductList-com.orvane.demo.gems:0.99:USD-com.orvane.demo.noads:4.99:USD")",
       "[game] step purchase\n",
       R"([game] iOSSendMsg "iOSBuySendMsg-com.orvane.demo.gems-)",
       "[game] step unacknowledged orders\n",
       R"([game] iOSSendMsg "iOSBuySendMsg-com.orvane.demo.noads-1000000000000042")",
       "[game] step account bind\n",
       R"([game] iOSSendMsg "onLogin|1|login_success")",
       "[game] step account state\n",
       "[game]   getAccountBindState -> 1\n",
       "[game]   loginStateCodeDescription: -> \"登录成功\"\n",
       "[game] step account unbind\n",
       R"([game] iOSSendMsg "onLogout")",
       "[game] demo finished\n"});
  // The transaction id differs from run to run, so it is taken from the output to be compared with
  // what the server received.
  const std::string bought = R"(iOSBuySendMsg-com.orvane.demo.gems-)";
  const size_t at = game.output().find(bought);
  ASSERT_NE(at, std::string::npos);
  // The id runs from the end of the prefix to the next double quote. The prefix contains no quote,
  // so searching from its start finds the closing one: a message ending in gems-123" gives 123.
  const std::string transaction =
      game.output().substr(at + bought.size(), game.output().find('"', at) - at - bought.size());

  // What reached the servers.
  const auto requests = client.Get("/__devserver/requests");
  ASSERT_TRUE(requests);
  // Asserted first because the next line reads element 0.
  ASSERT_FALSE(held["players"].empty()) << held.dump();
  EXPECT_EQ(held["players"][0]["is_guest"], true);
  std::map<std::string, std::vector<int64_t>> codes;
  const Json received = Json::parse(requests->body);
  for (const auto& entry : received["requests"]) {
    // Codes are grouped by path in the order the requests are listed; -1 stands for an entry that
    // has no code.
    codes[entry["path"].get<std::string>()].push_back(entry.value("code", int64_t{-1}));
  }
  EXPECT_EQ(codes["/player/api/v1/auth/login"].front(), 200) << requests->body;
  EXPECT_EQ(codes["/api/qsdk/adStrategy"].front(), 200) << requests->body;
  EXPECT_EQ(codes["/event/api/v1/event/init"].front(), 200) << requests->body;
  EXPECT_FALSE(codes["/event/api/v1/event/add"].empty()) << requests->body;
  // The purchase acknowledged by its transaction id, the orders listed.
  std::vector<std::string> acknowledged;
  // Only acknowledgements answered with 200 are collected. Comparing the whole list then demands
  // exactly one of them, carrying the id that the game was told on purchase.
  for (const auto& entry : received["requests"]) {
    if (entry["path"] == "/api/inappios/ack" && entry.value("code", int64_t{-1}) == 200) {
      acknowledged.push_back(entry["received"]["body"].value("original_transaction_id", ""));
    }
  }
  EXPECT_EQ(acknowledged, std::vector<std::string>{transaction});
  // The loop below would pass with no requests at all, so their presence is checked on its own.
  EXPECT_FALSE(codes["/api/inappios/unAckOrder"].empty());
  for (int64_t code : codes["/api/inappios/unAckOrder"]) EXPECT_EQ(code, 200);
  // Goes over the answers of all recorded paths, not just those named above, so a signature error
  // on a less prominent request also fails the test.
  for (const auto& [path, answered] : codes) {
    for (int64_t code : answered) EXPECT_NE(code, 1014) << path << ": a signature did not hold";
  }
  // The names are searched and not compared as a list, since which other events have arrived
  // depends on when the polling stopped.
  std::vector<std::string> eventNames;
  for (const auto& event : held["events"]) eventNames.push_back(event["eventName"]);
  EXPECT_NE(std::find(eventNames.begin(), eventNames.end(), "sdk_init"), eventNames.end())
      << held.dump();

  // The server goes last because the state and request queries above need it, and it too must end
  // with status 0.
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

}  // namespace
