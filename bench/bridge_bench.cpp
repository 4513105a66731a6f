// The script bridge against its floors, measured side by side in one run:
//  - BM_BridgeCall: a script → native call through the table (jsb.reflection.callStaticMethod
//    with a string argument and a string result) against a bare V8 FunctionTemplate callback
//    called the same way from script and doing the same conversions; the ratio is ours / floor.
//  - BM_StartToMainScript: from process start to main.js running, orvane-game on a small bundle
//    (an installed game's start: its data folder is there) against a process that only starts V8,
//    one isolate and context and runs a script; reports the medians and their difference in ms.
// The second program is this one, run as `bridge_bench --bare-isolate`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libplatform/libplatform.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <v8.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PairedSamples.h"
#include "platform/base/ClassRegistry.h"
#include "platform/engine/Bindings.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngine.h"
#include "shell/ScriptMethodTable.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvane::Json;
using orvane::bench::PairedSamples;
using orvane::platform::engine::ScriptEngine;
using Clock = PairedSamples::Clock;

constexpr int kCalls = 1000;
constexpr const char* kMainRunning = "bench: main.js running";

// The work both sides do with the text: the script's argument in, a text of its own out.
std::string answerFor(const std::string& argument) { return "level:" + argument; }

// The script's loop, the same on both sides.
std::string loop(const std::string& name) {
  return "function " + name +
         "(n) { var r; for (var i = 0; i < n; ++i) {"
         " r = jsb.reflection.callStaticMethod('AppController', 'benchLevel:', 'level-12'); }"
         " return r; }";
}

// --- The floor: a bare isolate with one FunctionTemplate callback ---

void bareCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 3) return;
  v8::String::Utf8Value utf8(isolate, info[2]);
  const std::string argument = *utf8 ? std::string(*utf8, static_cast<size_t>(utf8.length())) : "";
  const std::string answer = answerFor(argument);
  v8::Local<v8::String> result;
  if (v8::String::NewFromUtf8(isolate, answer.data(), v8::NewStringType::kNormal,
                              static_cast<int>(answer.size()))
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

class BareIsolate {
 public:
  BareIsolate() : allocator_(v8::ArrayBuffer::Allocator::NewDefaultAllocator()) {
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator_.get();
    isolate_ = v8::Isolate::New(params);
    v8::Isolate::Scope isolateScope(isolate_);
    v8::HandleScope handleScope(isolate_);
    v8::Local<v8::Context> context = v8::Context::New(isolate_);
    context_.Reset(isolate_, context);
    v8::Context::Scope contextScope(context);
    v8::Local<v8::Object> jsb = v8::Object::New(isolate_);
    v8::Local<v8::Object> reflection = v8::Object::New(isolate_);
    v8::Local<v8::Function> function =
        v8::FunctionTemplate::New(isolate_, &bareCallback)->GetFunction(context).ToLocalChecked();
    reflection->Set(context, name("callStaticMethod"), function).Check();
    jsb->Set(context, name("reflection"), reflection).Check();
    context->Global()->Set(context, name("jsb"), jsb).Check();
    run(loop("bareLoop"));
  }
  ~BareIsolate() {
    context_.Reset();
    isolate_->Dispose();
  }

  // Runs the loop of n calls.
  void calls(int n) { run("bareLoop(" + std::to_string(n) + ")"); }

 private:
  v8::Local<v8::String> name(const char* text) {
    return v8::String::NewFromUtf8(isolate_, text).ToLocalChecked();
  }
  void run(const std::string& code) {
    v8::Isolate::Scope isolateScope(isolate_);
    v8::HandleScope handleScope(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope contextScope(context);
    v8::Local<v8::String> source =
        v8::String::NewFromUtf8(isolate_, code.data(), v8::NewStringType::kNormal,
                                static_cast<int>(code.size()))
            .ToLocalChecked();
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> value;
    if (!v8::Script::Compile(context, source).ToLocal(&script) ||
        !script->Run(context).ToLocal(&value)) {
      std::fprintf(stderr, "bare isolate: the script failed\n");
    }
  }

  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
};

// --- Ours: the engine, the reflection bridge and the table ---

void registerBenchMethod() {
  orvane::shell::registerScriptMethods(
      orvane::platform::ClassRegistry::shared(), "AppController",
      {orvane::shell::ScriptMethod{"benchLevel:",
                                   {orvane::shell::ScriptType::Text},
                                   orvane::shell::ScriptType::Text,
                                   [](const orvane::shell::ScriptArguments& a) {
                                     return Json(answerFor(a.textOrEmpty(0)));
                                   }}});
}

void BM_BridgeCall(benchmark::State& state) {
  orvane::platform::engine::EngineSandbox::setEchoesLog(false);
  registerBenchMethod();
  ScriptEngine engine;
  engine.addRegisterCallback(&orvane::platform::engine::jsb_register_global_variables);
  engine.addRegisterCallback(&orvane::platform::engine::register_javascript_objc_bridge);
  if (!engine.start() || !engine.evaluate(loop("tableLoop")).ok) {
    state.SkipWithError("the engine did not start");
    return;
  }
  const auto check = engine.callFunction("tableLoop", {Json(1)});
  if (!check.ok || check.value != Json(answerFor("level-12"))) {
    state.SkipWithError("the table call did not answer");
    return;
  }
  BareIsolate bare;
  PairedSamples samples("ns_per_call");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      engine.callFunction("tableLoop", {Json(kCalls)});
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      bare.calls(kCalls);
      return Clock::now() - started;
    };
    samples.sampleCost(state, kCalls, ours, floor);
  }
  samples.report(state);
  engine.cleanup();
}
BENCHMARK(BM_BridgeCall)->UseManualTime()->Iterations(400);

// --- Process start to main.js ---

// This process's environment with every server address on a closed local port.
std::vector<std::string> childEnvironment() {
  static constexpr const char* kServers[] = {"ORVANE_API_BASE_URL", "ORVANE_DATA_HOST_URL",
                                             "ORVANE_EVENT_BASE_URL", "ORVANE_IP_GEO_URL",
                                             "ORVANE_PUBLIC_GEO_URL"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool server = false;
    for (const char* name : kServers)
      server = server || text.rfind(std::string(name) + "=", 0) == 0;
    if (!server) environment.push_back(text);
  }
  for (const char* name : kServers)
    environment.push_back(std::string(name) + "=http://127.0.0.1:9");
  return environment;
}

// A child process whose standard output is read until a marker line comes.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& argument : argv) args.push_back(argument.data());
    args.push_back(nullptr);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool waitFor(const std::string& marker) {
    std::string output;
    while (output.find(marker) == std::string::npos) {
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, 10000) <= 0) return false;
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof(buffer));
      if (n <= 0) return false;
      output.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A bundle whose main.js says that it runs.
fs::path startupBundle() {
  fs::path folder = fs::temp_directory_path() / ("orvane-bridge-bench-" + std::to_string(getpid()));
  writeFile(folder / "Game.app/project.json", "{}");
  writeFile(folder / "Game.app/jsb-adapter/jsb-builtin.js", "var window = globalThis;\n");
  writeFile(folder / "Game.app/main.js", std::string("console.log('") + kMainRunning + "');\n");
  return folder;
}

std::string selfPath() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).string();
}

// A start of an installed game: its data folder is there from a first run, as after any first
// launch (the first run writes the device's identities and stores, which a later start reads).
void BM_StartToMainScript(benchmark::State& state) {
  const fs::path folder = startupBundle();
  const std::string self = selfPath();
  const std::vector<std::string> game = {ORVANE_GAME_BINARY, (folder / "Game.app").string(),
                                         "--data-dir", (folder / "data").string()};
  if (!Child(game).waitFor(kMainRunning)) {
    state.SkipWithError("orvane-game did not reach its script");
    return;
  }
  PairedSamples samples("ms");
  std::vector<double> oursMs, floorMs;
  for (auto _ : state) {
    bool ok = true;
    auto ours = [&] {
      const auto started = Clock::now();
      Child run(game);
      ok = run.waitFor(kMainRunning) && ok;
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      Child bare({self, "--bare-isolate"});
      ok = bare.waitFor(kMainRunning) && ok;
      return Clock::now() - started;
    };
    const auto [o, f] = samples.run(ours, floor);
    state.SetIterationTime(PairedSamples::seconds(o));
    oursMs.push_back(PairedSamples::nanos(o) / 1e6);
    floorMs.push_back(PairedSamples::nanos(f) / 1e6);
    samples.add(oursMs.back(), floorMs.back());
    if (!ok) {
      state.SkipWithError("a process did not reach its script");
      break;
    }
  }
  samples.report(state);
  state.counters["difference_ms"] = PairedSamples::median(oursMs) - PairedSamples::median(floorMs);
  std::error_code error;
  fs::remove_all(folder, error);
}
BENCHMARK(BM_StartToMainScript)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The floor's process: V8 started, one isolate and context, a script that says it runs.
int bareIsolateMain() {
  std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();
  {
    std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(
        v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    {
      v8::Isolate::Scope isolateScope(isolate);
      v8::HandleScope handleScope(isolate);
      v8::Local<v8::Context> context = v8::Context::New(isolate);
      v8::Context::Scope contextScope(context);
      const std::string code = std::string("'") + kMainRunning + "'";
      v8::Local<v8::Script> script;
      v8::Local<v8::Value> value;
      if (v8::Script::Compile(context,
                              v8::String::NewFromUtf8(isolate, code.c_str()).ToLocalChecked())
              .ToLocal(&script) &&
          script->Run(context).ToLocal(&value)) {
        v8::String::Utf8Value text(isolate, value);
        std::printf("%s\n", *text);
        std::fflush(stdout);
      }
    }
    isolate->Dispose();
  }
  pause();  // until the bench ends this process
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--bare-isolate") == 0) return bareIsolateMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
