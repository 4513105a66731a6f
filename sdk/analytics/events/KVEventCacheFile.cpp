#include "sdk/analytics/events/KVEventCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/JsonDepth.h"
#include "platform/system/Files.h"

namespace orvane {

namespace {

constexpr const char* kOpen = "[\n";
constexpr const char* kClose = "\n]";
constexpr size_t kMaxKeptTailBytes = 64 * 1024;

std::string_view trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// One element's line, without the "," that separates it from the next: an object, or none. The
// array around it is the file's first level, so the element may take one level less.
std::optional<Json> elementOfLine(std::string_view line) {
  if (line.empty() || line.front() != '{' || line.back() != '}') return std::nullopt;
  if (jsonTextNestsDeeperThan(line, kMaxJsonDepth - 1)) return std::nullopt;
  Json value = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// The elements of a file in the layout append() relies on: "[\n", one element per line with ","
// after every one but the last, "\n]". None for any other file, valid JSON or not.
std::optional<std::vector<Json>> readLayout(std::string_view text) {
  if (text.size() < 4 || !text.starts_with(kOpen) || !text.ends_with(kClose)) return std::nullopt;
  std::string_view body = text.substr(2, text.size() - 4);
  std::vector<Json> elements;
  for (;;) {
    const size_t end = body.find('\n');
    const bool last = end == std::string_view::npos;
    std::string_view line = last ? body : body.substr(0, end);
    if (!last) {
      if (!line.ends_with(',')) return std::nullopt;
      line.remove_suffix(1);
    }
    auto element = elementOfLine(line);
    if (!element) return std::nullopt;
    elements.push_back(std::move(*element));
    if (last) return elements;
    body.remove_prefix(end + 1);
  }
}

// Every complete element of a torn file, line by line.
std::vector<Json> recoverLines(std::string_view text, size_t& dropped) {
  std::vector<Json> elements;
  size_t begin = 0;
  bool first = true;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view candidate = trim(text.substr(begin, end - begin));
    begin = end + 1;
    if (first && !candidate.empty() && candidate.front() == '[') candidate.remove_prefix(1);
    first = false;
    candidate = trim(candidate);
    if (candidate.empty() || candidate == "]") continue;
    // An element is an object: whatever follows its closing brace (",", "]") is layout.
    const size_t close = candidate.rfind('}');
    std::optional<Json> parsed;
    if (close != std::string_view::npos) parsed = elementOfLine(candidate.substr(0, close + 1));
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

KVEventCacheFile::~KVEventCacheFile() { closeFile(); }

void KVEventCacheFile::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void KVEventCacheFile::forget() {
  known_ = false;
  closeFile();
}

int KVEventCacheFile::appendTarget(std::string& error) {
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = errnoText(errno);
      forget();
      return -1;
    }
  }
  // A file removed or replaced since it was opened has no link left; one written by someone else
  // has another size.
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || status.st_nlink == 0 ||
      static_cast<uint64_t>(status.st_size) != size_ || size_ < 2) {
    error = "the file changed under the cache";
    forget();
    return -1;
  }
  return fd_;
}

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
  if (!path_.empty()) platform::Files::removeStaleTemporaries(path_);
  if (path_.empty() || !exists()) {
    known_ = true;
    count_ = 0;
    size_ = 0;
    return result;
  }
  std::optional<std::string> bytes = platform::Files::readFile(path_);
  if (!bytes) {
    result.status = LoadStatus::Unreadable;
    result.reason = "cannot read " + path_.string();
    return result;
  }
  // The common case: the file as this class writes it. Nothing needs writing.
  if (auto elements = readLayout(*bytes)) {
    result.status = LoadStatus::Intact;
    result.elements = std::move(*elements);
    known_ = true;
    count_ = result.elements.size();
    size_ = bytes->size();
    return result;
  }
  const std::string_view text = trim(*bytes);
  std::string ignored;
  if (jsonTextNestsDeeperThan(text)) {
    result.status = LoadStatus::Corrupt;
    result.reason = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  } else if (Json whole = Json::parse(text.begin(), text.end(), nullptr, false);
             !whole.is_discarded()) {
    if (whole.is_array()) {
      // Whole but laid out otherwise: written again, so appends may follow.
      result.status = LoadStatus::Intact;
      result.rewritten = true;
      for (Json& element : whole) result.elements.push_back(std::move(element));
      replace(result.elements, ignored);
      return result;
    }
    result.status = LoadStatus::Corrupt;
    result.reason = "top level is not an array";
  } else if (!text.empty() && text.front() == '[') {
    result.status = LoadStatus::Recovered;
    result.rewritten = true;
    result.elements = recoverLines(text, result.droppedLines);
    replace(result.elements, ignored);
    return result;
  } else {
    result.status = LoadStatus::Corrupt;
    result.reason = text.empty() ? "empty file" : "not a JSON array";
  }
  bytes.reset();
  result.movedTo = platform::Files::moveAside(path_);
  known_ = true;
  count_ = 0;
  size_ = 0;
  return result;
}

bool KVEventCacheFile::writeAll(const std::string& text, size_t count, std::string& error) {
  closeFile();  // the old file, about to be replaced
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
  return appendWritten([&](std::string& out) { out += line(element); }, expectedCount, error);
}

KVEventCacheFile::AppendKind KVEventCacheFile::beginAppend(size_t expectedCount,
                                                           std::string& error) {
  error.clear();
  if (path_.empty()) {
    error = "no path";
    return AppendKind::None;
  }
  if (!known_ || count_ != expectedCount || count_ == 0) {
    if (known_ && count_ == 0 && expectedCount == 0) {
      tail_ = kOpen;
      return AppendKind::First;
    }
    return AppendKind::None;  // the caller replaces the whole file
  }
  if (appendTarget(error) < 0) return AppendKind::None;
  // Over the closing "\n]": the new element, then the array closed again.
  tail_ = ",\n";
  return AppendKind::After;
}

bool KVEventCacheFile::endAppend(AppendKind kind, std::string& error) {
  tail_ += kClose;
  bool written = true;
  if (kind == AppendKind::First) {
    written = writeAll(tail_, 1, error);
  } else {
    const off_t offset = static_cast<off_t>(size_ - 2);
    size_t done = 0;
    while (written && done < tail_.size()) {
      const ssize_t n = ::pwrite(fd_, tail_.data() + done, tail_.size() - done, offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errnoText(errno) : "short write";
        forget();
        written = false;
      } else {
        done += static_cast<size_t>(n);
      }
    }
    if (written) {
      size_ = size_ - 2 + tail_.size();
      ++count_;
    }
  }
  if (tail_.capacity() > kMaxKeptTailBytes) std::string().swap(tail_);  // an odd huge element
  return written;
}

bool KVEventCacheFile::remove(std::string& error) {
  error.clear();
  closeFile();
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
