#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// The events cache file: one JSON array of the events not yet acknowledged (in flight, then
// pending), laid out one element per line so that queuing an event costs one small write:
//
//   [
//   {"eventName":"app_start",…},
//   {"eventName":"level_win",…}
//   ]
//
// append() writes ",\n<element>\n]" over the closing "\n]" in place: its cost depends on the
// element alone, never on the length of the queue. Every other change (removing acknowledged
// events, changing queued ones) replaces the file atomically (temporary file, then rename).
//
// load() reads a file in this layout line by line and writes nothing: starting with a long queue
// costs one read of the file. A kill in the middle of an append leaves the old elements followed
// by a prefix of the new bytes. Such a file is no longer valid JSON; load() then keeps every
// complete element (compact JSON never holds a raw line break, and no proper prefix of an object
// is itself an object), drops the torn tail and writes the recovered array back; a whole array in
// another layout is written back too. A kill during a replacement leaves the old or the new file,
// and perhaps a temporary one, which the next load() removes. A file that is not an array, or that
// nests deeper than outside JSON may (kMaxJsonDepth), is moved aside.
//
// Between appends the file stays open: an append is one fstat and one write. The open file is
// trusted only while it is still the one at the path (not removed or renamed over) and still has
// the size this class left it with.
//
// Not thread-safe: the pipeline uses it on its state queue only.
class KVEventCacheFile {
 public:
  enum class LoadStatus { Missing, Intact, Recovered, Corrupt, Unreadable };
  struct LoadResult {
    LoadStatus status = LoadStatus::Missing;
    std::vector<Json> elements;                    // in file order
    size_t droppedLines = 0;                       // Recovered: lines that held no complete element
    std::string reason;                            // Corrupt / Unreadable: why
    std::optional<std::filesystem::path> movedTo;  // Corrupt: where the file now lies
    bool rewritten = false;                        // the file was written back in this layout
  };

  explicit KVEventCacheFile(std::filesystem::path path);
  ~KVEventCacheFile();
  KVEventCacheFile(const KVEventCacheFile&) = delete;
  KVEventCacheFile& operator=(const KVEventCacheFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool exists() const;

  // Reads the file and brings it to the layout above, so appends may follow.
  LoadResult load();

  // Adds one element at the end; falls back to a full replacement when the file is not known to
  // hold exactly `expectedCount` elements in this layout. Empty `error` on success.
  bool append(const Json& element, size_t expectedCount, std::string& error);
  // The same for the element that `writeLine(out)` appends to `out` as line() writes it: written
  // straight into the bytes that go to the file.
  template <class WriteLine>
  bool appendWritten(WriteLine&& writeLine, size_t expectedCount, std::string& error) {
    const AppendKind kind = beginAppend(expectedCount, error);
    if (kind == AppendKind::None) return false;
    writeLine(tail_);
    return endAppend(kind, error);
  }
  // Replaces the whole file; an empty list removes it.
  bool replace(const std::vector<Json>& elements, std::string& error);
  bool remove(std::string& error);

  // One element as it is written: compact, invalid UTF-8 replaced.
  static std::string line(const Json& element);

 private:
  // How an append goes on: not at all (the caller replaces the file), as the file's first element
  // (the whole file written), or after the elements there.
  enum class AppendKind { None, First, After };
  // Checks that an append may go on and puts what precedes the element in tail_.
  AppendKind beginAppend(size_t expectedCount, std::string& error);
  // Closes the array after the element and writes tail_.
  bool endAppend(AppendKind kind, std::string& error);
  bool writeAll(const std::string& text, size_t count, std::string& error);
  void forget();
  // The file to append to, opened if need be; -1 (with `error`) when it cannot be trusted.
  int appendTarget(std::string& error);
  void closeFile();

  std::filesystem::path path_;
  // What this process last wrote: the element count and the file's size. Appends trust them only
  // while the file on disk still has that size.
  bool known_ = false;
  size_t count_ = 0;
  uint64_t size_ = 0;
  int fd_ = -1;       // the file at path_ as last written, kept open for appends
  std::string tail_;  // what an append writes, the element included; reused
};

}  // namespace orvane
