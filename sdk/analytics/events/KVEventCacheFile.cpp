#include "sdk/analytics/events/KVEventCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/Files.h"

namespace orvane {

namespace {

constexpr const char* kOpen = "[\n";
constexpr const char* kClose = "\n]";

std::string trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Every complete element of a torn file, line by line.
std::vector<Json> recoverLines(const std::string& text, size_t& dropped) {
  std::vector<Json> elements;
  size_t begin = 0;
  bool first = true;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string candidate = trim(text.substr(begin, end - begin));
    begin = end + 1;
    if (first && !candidate.empty() && candidate.front() == '[') candidate.erase(0, 1);
    first = false;
    candidate = trim(candidate);
    if (candidate.empty() || candidate == "]") continue;
    // An element is an object: whatever follows its closing brace (",", "]") is layout.
    const size_t close = candidate.rfind('}');
    std::optional<Json> parsed;
    if (candidate.front() == '{' && close != std::string::npos) {
      Json value = Json::parse(candidate.substr(0, close + 1), nullptr, false);
      if (!value.is_discarded() && value.is_object()) parsed = std::move(value);
    }
    if (parsed) {
      elements.push_back(std::move(*parsed));
    } else {
      ++dropped;
    }
  }
  return elements;
}

}  // namespace

KVEventCacheFile::KVEventCacheFile(std::filesystem::path path) : path_(std::move(path)) {}

bool KVEventCacheFile::exists() const {
  std::error_code ignored;
  return !path_.empty() && std::filesystem::exists(path_, ignored);
}

std::string KVEventCacheFile::line(const Json& element) {
  return element.dump(-1, ' ', false, Json::error_handler_t::replace);
}

KVEventCacheFile::LoadResult KVEventCacheFile::load() {
  LoadResult result;
  forget();
  if (path_.empty() || !exists()) {
    known_ = true;
    count_ = 0;
    size_ = 0;
    return result;
  }
  const std::optional<std::string> bytes = platform::Files::readFile(path_);
  if (!bytes) {
    result.status = LoadStatus::Unreadable;
    result.reason = "cannot read " + path_.string();
    return result;
  }
  const std::string text = trim(*bytes);
  Json whole = Json::parse(text, nullptr, false);
  std::string ignored;
  if (!whole.is_discarded()) {
    if (whole.is_array()) {
      result.status = LoadStatus::Intact;
      for (Json& element : whole) result.elements.push_back(std::move(element));
      // Written by this layout or not, the next append needs it.
      replace(result.elements, ignored);
      return result;
    }
    result.status = LoadStatus::Corrupt;
    result.reason = "top level is not an array";
  } else if (!text.empty() && text.front() == '[') {
    result.status = LoadStatus::Recovered;
    result.elements = recoverLines(text, result.droppedLines);
    replace(result.elements, ignored);
    return result;
  } else {
    result.status = LoadStatus::Corrupt;
    result.reason = text.empty() ? "empty file" : "not a JSON array";
  }
  result.movedTo = platform::Files::moveAside(path_);
  known_ = true;
  count_ = 0;
  size_ = 0;
  return result;
}

bool KVEventCacheFile::writeAll(const std::string& text, size_t count, std::string& error) {
  const auto written = platform::Files::writeAtomically(path_, text, 0600);
  if (!written) {
    forget();
    error = written.error.empty() ? "write failed" : written.error;
    return false;
  }
  known_ = true;
  count_ = count;
  size_ = text.size();
  return true;
}

bool KVEventCacheFile::replace(const std::vector<Json>& elements, std::string& error) {
  error.clear();
  if (path_.empty()) {
    error = "no path";
    return false;
  }
  if (elements.empty()) return remove(error);
  std::string text = kOpen;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) text += ",\n";
    text += line(elements[i]);
  }
  text += kClose;
  return writeAll(text, elements.size(), error);
}

bool KVEventCacheFile::append(const Json& element, size_t expectedCount, std::string& error) {
  error.clear();
  if (path_.empty()) {
    error = "no path";
    return false;
  }
  if (!known_ || count_ != expectedCount || count_ == 0) {
    if (known_ && count_ == 0 && expectedCount == 0) {
      return writeAll(std::string(kOpen) + line(element) + kClose, 1, error);
    }
    return false;  // the caller replaces the whole file
  }
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    forget();
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || static_cast<uint64_t>(status.st_size) != size_ || size_ < 2) {
    ::close(fd);
    error = "the file changed under the cache";
    forget();
    return false;
  }
  // Over the closing "\n]": the new element, then the array closed again.
  const std::string tail = ",\n" + line(element) + kClose;
  const off_t offset = static_cast<off_t>(size_ - 2);
  size_t done = 0;
  while (done < tail.size()) {
    const ssize_t n = ::pwrite(fd, tail.data() + done, tail.size() - done, offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "short write";
      ::close(fd);
      forget();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  size_ = size_ - 2 + tail.size();
  ++count_;
  return true;
}

bool KVEventCacheFile::remove(std::string& error) {
  error.clear();
  std::error_code failure;
  std::filesystem::remove(path_, failure);
  if (failure) {
    error = failure.message();
    forget();
    return false;
  }
  known_ = true;
  count_ = 0;
  size_ = 0;
  return true;
}

}  // namespace orvane
