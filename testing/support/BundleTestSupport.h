#pragma once

// A main bundle on disk for tests that read the application's information list.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/system/Bundle.h"

namespace orvane::test {

// Writes `folder`/Info.plist with these string entries and makes the folder the main bundle.
// Call it before anything reads the main bundle in this process run.
inline void installMainBundle(const std::filesystem::path& folder,
                              const std::map<std::string, std::string>& strings) {
  std::filesystem::create_directories(folder);
  std::ofstream plist(folder / "Info.plist", std::ios::trunc);
  plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : strings) {
    plist << "  <key>" << key << "</key><string>" << value << "</string>\n";
  }
  plist << "</dict>\n</plist>\n";
  plist.close();
  platform::Bundle::setMainBundlePath(folder);
}

}  // namespace orvane::test
