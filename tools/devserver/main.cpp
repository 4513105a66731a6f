// orvane-devserver: the local stand-in of the maker's servers (see --help).
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/devserver/DevServer.h"
#include "tools/devserver/DevServerCommandLine.h"
#include "tools/devserver/DevServerSeed.h"

using orvane::devserver::DevServer;
using orvane::devserver::DevServerCommandLine;
using orvane::devserver::DevServerSeed;

int main(int argc, char** argv) {
  // Blocked before any thread starts, so that only the wait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigset_t blocked = stopSignals;
  sigaddset(&blocked, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

  DevServerCommandLine line;
  std::string error;
  switch (
      DevServerCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), line, error)) {
    case DevServerCommandLine::Outcome::kHelp:
      std::cout << DevServerCommandLine::usage();
      return 0;
    case DevServerCommandLine::Outcome::kUnusable:
      std::cerr << "orvane-devserver: " << error << "\n" << DevServerCommandLine::usage();
      return 2;
    case DevServerCommandLine::Outcome::kRun:
      break;
  }

  std::optional<DevServerSeed> seed = DevServerSeed::defaults();
  if (line.statePath) {
    seed = DevServerSeed::fromFile(*line.statePath, error);
    if (!seed) {
      std::cerr << "orvane-devserver: " << error << "\n";
      return 2;
    }
  }

  DevServer::LogLine log;
  if (!line.quiet) log = [](const std::string& text) { std::cerr << text + "\n" << std::flush; };
  DevServer server(std::move(*seed), DevServer::Keys::fromDeployment(), log);
  if (!server.start(line.port, error)) {
    std::cerr << "orvane-devserver: " << error << "\n";
    return 1;
  }
  std::cout << server.baseURL() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  std::cerr << "orvane-devserver: " << (received == SIGINT ? "SIGINT" : "SIGTERM")
            << ": stopping\n";
  server.stop();
  return 0;
}
