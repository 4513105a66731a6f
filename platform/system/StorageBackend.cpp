/*
 * Keeps named byte documents, either as one file each or in a map in memory. The file variant
 * works out the path anew on each call and takes no lock; an empty path makes load report Missing,
 * save fail and setAside answer an empty string. In the memory variant one mutex guards the map,
 * the list of set-aside names and the save counter, and every method takes it once for its whole
 * body.
 */
#include "platform/system/StorageBackend.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/Error.h"

namespace orvane::platform {

namespace fs = std::filesystem;

FileStorageBackend::FileStorageBackend(std::function<fs::path()> directory, std::string extension,
                                       mode_t mode)
    : directory_(std::move(directory)), extension_(std::move(extension)), mode_(mode) {}

fs::path FileStorageBackend::pathFor(const std::string& name) const {
  // A null function counts as an empty directory. Without the check below, the document would get
  // a path relative to the working directory.
  fs::path directory = directory_ ? directory_() : fs::path();
  if (directory.empty()) return {};
  return directory / (Files::safeFileName(name) + extension_);
}

StorageBackend::Loaded FileStorageBackend::load(const std::string& name) {
  fs::path path = pathFor(name);
  if (path.empty()) return {Loaded::State::Missing, {}, {}};
  // Comes before the status check, so leftovers are cleared even when the document itself does not
  // exist.
  Files::removeStaleTemporaries(path);
  std::error_code error;
  // With the error code passed, status reports failure through the type instead of throwing. A
  // failure other than not-found gives a type that is not regular, so it ends as Unreadable and is
  // not mistaken for Missing.
  auto status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return {Loaded::State::Missing, {}, {}};
  if (status.type() != fs::file_type::regular) {
    return {Loaded::State::Unreadable, {}, path.string() + " is not a regular file"};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return {
        Loaded::State::Unreadable, {}, "cannot open " + path.string() + ": " + errnoText(errno)};
  }
  std::ostringstream contents;
  // An empty file inserts no characters, which sets the fail bit of contents but not of in; the
  // answer is still Present, with empty bytes.
  contents << in.rdbuf();
  if (in.bad()) return {Loaded::State::Unreadable, {}, "cannot read " + path.string()};
  return {Loaded::State::Present, std::move(contents).str(), {}};
}

Files::WriteResult FileStorageBackend::save(const std::string& name, std::string_view bytes) {
  fs::path path = pathFor(name);
  if (path.empty()) return {false, "no data folder is set"};
  return Files::writeAtomically(path, bytes, mode_);
}

std::string FileStorageBackend::setAside(const std::string& name) {
  fs::path path = pathFor(name);
  if (path.empty()) return {};
  auto aside = Files::moveAside(path);
  return aside ? aside->string() : "(removed: " + path.string() + ")";
}

void FileStorageBackend::removeAll() {
  fs::path directory = directory_ ? directory_() : fs::path();
  if (directory.empty()) return;
  std::error_code ignored;
  // Takes the directory itself and everything in it, whatever its extension; errors are dropped.
  fs::remove_all(directory, ignored);
}

StorageBackend::Loaded MemoryStorageBackend::load(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = documents_.find(name);
  if (it == documents_.end()) return {Loaded::State::Missing, {}, {}};
  return {Loaded::State::Present, it->second, {}};
}

Files::WriteResult MemoryStorageBackend::save(const std::string& name, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  documents_[name] = std::string(bytes);
  ++saveCount_;
  return {true, {}};
}

std::string MemoryStorageBackend::setAside(const std::string& name) {
  std::lock_guard lock(mutex_);
  documents_.erase(name);
  // Recorded even when no such document was held, and once per call, so a name can appear twice.
  setAside_.push_back(name);
  return "(memory) " + name;
}

void MemoryStorageBackend::removeAll() {
  std::lock_guard lock(mutex_);
  // saveCount_ is left alone, so the count goes on across a removal.
  documents_.clear();
  setAside_.clear();
}

void MemoryStorageBackend::put(const std::string& name, std::string bytes) {
  std::lock_guard lock(mutex_);
  // Does not touch saveCount_: planted documents are not counted as saves.
  documents_[name] = std::move(bytes);
}

std::optional<std::string> MemoryStorageBackend::document(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = documents_.find(name);
  if (it == documents_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> MemoryStorageBackend::setAsideNames() const {
  std::lock_guard lock(mutex_);
  return setAside_;
}

size_t MemoryStorageBackend::saveCount() const {
  std::lock_guard lock(mutex_);
  return saveCount_;
}

}  // namespace orvane::platform
