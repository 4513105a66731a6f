#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// The application's data folder, shaped like an application container:
//
//   <data>/Documents        documentsDirectory()
//   <data>/Library          libraryDirectory()
//   <data>/Library/Caches   cachesDirectory()
//   <data>/tmp              temporaryDirectory()
//   <data>/Keychains        keychainDirectory(); survives removeContents(), as on a phone
//
// The application chooses the folder once at start:
//
//   Files::setDataDirectory(dataDirFlag.empty()
//                               ? Files::defaultDataDirectory(ProcessInfo::environment(), bundleId)
//                               : dataDirFlag);
//
// and the test environment points it at a fresh temporary folder for each test. Until it is set,
// every directory is empty and writes fail. Folders are created when they are asked for. Safe to
// call from any thread.
class Files {
 public:
  struct WriteResult {
    bool ok = false;
    std::string error;  // why the write failed; empty on success
    explicit operator bool() const { return ok; }
  };

  static void setDataDirectory(std::filesystem::path path);
  static std::filesystem::path dataDirectory();

  // A file name that stands for `name` and no other: characters other than letters, digits, '.',
  // '-' and '_' are written as %XX, and a name of only dots gets its first dot escaped.
  static std::string safeFileName(std::string_view name);

  // $XDG_DATA_HOME/orvane/<bundle id> when XDG_DATA_HOME is an absolute path, else
  // $HOME/.local/share/orvane/<bundle id>, else <TMPDIR or /tmp>/orvane/<bundle id>. Characters of
  // the bundle id are escaped as safeFileName does.
  static std::filesystem::path defaultDataDirectory(
      const std::map<std::string, std::string>& environment, std::string_view bundleIdentifier);

  static std::filesystem::path documentsDirectory();
  static std::filesystem::path libraryDirectory();
  static std::filesystem::path cachesDirectory();
  static std::filesystem::path temporaryDirectory();
  static std::filesystem::path keychainDirectory();

  // Replaces the file at `path` as a whole: the bytes go to a temporary file in the same folder,
  // which is synced and then renamed over the old one, so a crash at any moment leaves the old or
  // the new version. Missing parent folders are created. `path` must be absolute.
  static WriteResult writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                     mode_t mode = 0644);

  // Removes what interrupted replacements of `path` left beside it: the temporary files
  // ".<name>.tmp-<pid>-<n>" of processes that have ended, and this process's own that no write has
  // open (a restart can get the same process id). writeAtomically does this before each write;
  // whatever reads such a file at start calls it too, so that a kill in the middle of a write
  // costs no space for longer than one run. Returns how many were removed.
  static size_t removeStaleTemporaries(const std::filesystem::path& path);

  // The whole file, or nullopt when it is missing or cannot be read.
  static std::optional<std::string> readFile(const std::filesystem::path& path);

  // Renames a file that could not be read to "<path>.corrupt-<wall ms>" so that a fresh one can
  // take its place while the old one stays for inspection; returns the new path, or nullopt when
  // the rename failed (the file is then removed).
  static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);

  // Empties the data folder except the keychain, as deleting and reinstalling the application
  // does on a phone.
  static void removeContents();
};

}  // namespace orvane::platform
