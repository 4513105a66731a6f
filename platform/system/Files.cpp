#include "platform/system/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/ProcessState.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

struct FilesState {
  std::mutex mutex;
  fs::path dataDirectory;
  std::set<fs::path> writing;  // temporary files this process's writes have open
};

FilesState& state() {
  // Read by threads that may outlive static destruction.
  static auto* s =
      ProcessState::make<FilesState>("data folder", [] { Files::setDataDirectory({}); });
  return *s;
}

std::atomic<uint64_t> temporaryCounter{0};

std::string failureText(std::string_view what, const fs::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + errnoText(error);
}

// The named folder under the data folder, created if needed; empty while no data folder is set.
fs::path subdirectory(const fs::path& relative) {
  fs::path root = Files::dataDirectory();
  if (root.empty()) return {};
  fs::path path = root / relative;
  std::error_code ignored;
  fs::create_directories(path, ignored);
  return path;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string temporaryPrefix(const fs::path& path) {
  return "." + path.filename().string() + std::string(kTemporaryMark);
}

// The process id in "<pid>-<n>", or 0 when the rest of the name is not of that form.
pid_t writerOf(std::string_view rest) {
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  for (const char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
  return pid;
}

bool processHasEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Marks a temporary file as open for writing for as long as it lives, so that a sweep of its
// folder running on another thread leaves it alone.
class WritingMark {
 public:
  explicit WritingMark(fs::path path) : path_(std::move(path)) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.writing.insert(path_);
  }
  ~WritingMark() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.writing.erase(path_);
  }
  WritingMark(const WritingMark&) = delete;
  WritingMark& operator=(const WritingMark&) = delete;

 private:
  fs::path path_;
};

void syncDirectory(const fs::path& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void Files::setDataDirectory(fs::path path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.dataDirectory = std::move(path);
}

fs::path Files::dataDirectory() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.dataDirectory;
}

fs::path Files::defaultDataDirectory(const std::map<std::string, std::string>& environment,
                                     std::string_view bundleIdentifier) {
  auto variable = [&](const char* name) -> std::string {
    auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
  };
  fs::path base;
  if (fs::path xdg = variable("XDG_DATA_HOME"); xdg.is_absolute()) {
    base = xdg;
  } else if (fs::path home = variable("HOME"); home.is_absolute()) {
    base = home / ".local" / "share";
  } else if (fs::path tmp = variable("TMPDIR"); tmp.is_absolute()) {
    base = tmp;
  } else {
    base = "/tmp";
  }
  return base / "orvane" / safeFileName(bundleIdentifier);
}

std::string Files::safeFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '_';
    if (safe) {
      out += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  // "", "." and ".." name no file of their own; "%" alone is never produced otherwise.
  if (out.empty()) return "%";
  if (out.find_first_not_of('.') == std::string::npos) out = "%2E" + out.substr(1);
  return out;
}

fs::path Files::documentsDirectory() { return subdirectory("Documents"); }

fs::path Files::libraryDirectory() { return subdirectory("Library"); }

fs::path Files::cachesDirectory() { return subdirectory(fs::path("Library") / "Caches"); }

fs::path Files::temporaryDirectory() { return subdirectory("tmp"); }

fs::path Files::keychainDirectory() {
  fs::path path = subdirectory("Keychains");
  if (!path.empty()) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ignored);
  }
  return path;
}

Files::WriteResult Files::writeAtomically(const fs::path& path, std::string_view bytes,
                                          mode_t mode) {
  if (!path.is_absolute() || !path.has_filename()) {
    return {false, "not an absolute file path: \"" + path.string() + "\""};
  }
  fs::path directory = path.parent_path();
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return {false, "cannot create " + directory.string() + ": " + error.message()};

  removeStaleTemporaries(path);
  fs::path temporary;
  std::optional<WritingMark> mark;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    std::ostringstream name;
    name << temporaryPrefix(path) << ::getpid() << "-" << temporaryCounter.fetch_add(1);
    temporary = directory / name.str();
    mark.reset();
    mark.emplace(temporary);  // before the file exists, so no sweep can take it
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {false, failureText("cannot create", temporary, errno)};

  auto fail = [&](std::string_view what) {
    WriteResult result{false, failureText(what, temporary, errno)};
    ::close(fd);
    ::unlink(temporary.c_str());
    return result;
  };
  // The umask must not loosen or tighten what the caller asked for.
  if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of");
  if (!writeAll(fd, bytes)) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot sync");
  if (::close(fd) != 0) {
    int closeError = errno;
    ::unlink(temporary.c_str());
    return {false, failureText("cannot close", temporary, closeError)};
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int renameError = errno;
    ::unlink(temporary.c_str());
    return {false, failureText("cannot rename onto", path, renameError)};
  }
  syncDirectory(directory);
  return {true, {}};
}

size_t Files::removeStaleTemporaries(const fs::path& path) {
  if (!path.has_filename()) return 0;
  const std::string prefix = temporaryPrefix(path);
  const fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::vector<fs::path> stale;
  std::error_code error;
  for (auto it = fs::directory_iterator(directory, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const pid_t writer = writerOf(std::string_view(name).substr(prefix.size()));
    if (writer == 0) continue;  // not a name of ours
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    if (writer == ::getpid()) {
      auto& s = state();
      std::lock_guard lock(s.mutex);
      if (!s.writing.contains(it->path())) stale.push_back(it->path());
    } else if (processHasEnded(writer)) {
      stale.push_back(it->path());
    }
  }
  size_t removed = 0;
  for (const auto& file : stale) {
    std::error_code ignored;
    if (fs::remove(file, ignored)) ++removed;
  }
  return removed;
}

std::optional<std::string> Files::readFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(contents).str();
}

std::optional<fs::path> Files::moveAside(const fs::path& path) {
  fs::path aside = path;
  aside += ".corrupt-" + std::to_string(Clock::nowMillis());
  std::error_code error;
  fs::rename(path, aside, error);
  if (!error) return aside;
  fs::remove_all(path, error);
  return std::nullopt;
}

void Files::removeContents() {
  fs::path root = dataDirectory();
  if (root.empty()) return;
  std::vector<fs::path> doomed;
  std::error_code error;
  for (auto it = fs::directory_iterator(root, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    if (it->path().filename() != "Keychains") doomed.push_back(it->path());
  }
  for (const auto& path : doomed) fs::remove_all(path, error);
}

}  // namespace orvane::platform
