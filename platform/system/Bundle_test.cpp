#include "platform/system/Bundle.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <fstream>

#include "platform/base/Singletons.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// 2026-01-01T00:00:00.250Z
constexpr int64_t kNewYearMillis = 1767225600250;

const char* kXmlInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.orvane.demo</string>
  <key>Build</key><integer>42</integer>
  <key>Offset</key><integer>-7</integer>
  <key>Scale</key><real>1.5</real>
  <key>Debug</key><true/>
  <key>Release</key><false/>
  <key>Languages</key><array><string>en</string><string>zh-Hans</string></array>
  <key>Ads</key><dict><key>Enabled</key><true/><key>Cap</key><integer>3</integer></dict>
  <key>Blob</key><data>AP8B</data>
</dict>
</plist>
)";

const Json kXmlExpected = {
    {"CFBundleIdentifier", "com.orvane.demo"},
    {"Build", 42},
    {"Offset", -7},
    {"Scale", 1.5},
    {"Debug", true},
    {"Release", false},
    {"Languages", {"en", "zh-Hans"}},
    {"Ads", {{"Enabled", true}, {"Cap", 3}}},
    {"Blob", {{"$data", "AP8B"}}},
};

std::string binaryPlist() {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string("com.orvane.bin"));
  plist_dict_set_item(root, "Count", plist_new_uint(9000000000ULL));
  plist_dict_set_item(root, "Ratio", plist_new_real(0.25));
  plist_dict_set_item(root, "On", plist_new_bool(1));
  plist_dict_set_item(root, "Bytes", plist_new_data("\x00\x01", 2));
  // Property-list dates count from 2001-01-01.
  plist_dict_set_item(root, "Built", plist_new_date(788918400, 250000));
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_uint(1));
  plist_array_append_item(list, plist_new_dict());
  plist_dict_set_item(root, "List", list);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string out(bytes, length);
  plist_to_bin_free(bytes);
  plist_free(root);
  return out;
}

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-bundle-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    Singletons::teardown();
    Bundle::setMainBundlePath({});
    Bundle::setSDKBundlePath({});
    fs::remove_all(root_);
  }

  fs::path makeBundle(const std::string& name, const std::string& info) {
    fs::path path = root_ / name;
    fs::create_directories(path);
    std::ofstream(path / "Info.plist", std::ios::binary) << info;
    return path;
  }

  static void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  fs::path root_;
  SystemLog::Capture log_;
};

TEST_F(BundleTest, AnXmlInformationListMapsToJson) {
  Bundle bundle(makeBundle("Game.app", kXmlInfo));
  EXPECT_EQ(bundle.infoDictionary(), kXmlExpected);
  EXPECT_EQ(bundle.bundleIdentifier(), "com.orvane.demo");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("Build"), Json(42));
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("Missing"), std::nullopt);
  EXPECT_TRUE(log_.entries().empty());
}

TEST_F(BundleTest, ABinaryInformationListMapsToJsonWithTaggedDatesAndData) {
  Bundle bundle(makeBundle("Game.app", binaryPlist()));
  const Json expected = {
      {"CFBundleIdentifier", "com.orvane.bin"},
      {"Count", 9000000000LL},
      {"Ratio", 0.25},
      {"On", true},
      {"Bytes", {{"$data", "AAE="}}},
      {"Built", {{"$date", kNewYearMillis}}},
      {"List", {1, Json::object()}},
  };
  EXPECT_EQ(bundle.infoDictionary(), expected);
  EXPECT_EQ(bundle.bundleIdentifier(), "com.orvane.bin");
}

TEST_F(BundleTest, AMissingOrBrokenInformationListGivesAnEmptyDictionaryAndAnError) {
  std::string binary = binaryPlist();
  struct Case {
    const char* name;
    std::optional<std::string> info;
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"empty", ""},
      {"garbage", "not a plist at all"},
      {"torn xml", std::string(kXmlInfo).substr(0, 200)},
      {"torn binary", binary.substr(0, binary.size() / 2)},
      {"root is an array", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    fs::path path = root_ / c.name;
    fs::create_directories(path);
    if (c.info) std::ofstream(path / "Info.plist", std::ios::binary) << *c.info;
    Bundle bundle(path);
    EXPECT_EQ(bundle.infoDictionary(), Json::object());
    EXPECT_EQ(bundle.bundleIdentifier(), std::nullopt);
    ASSERT_EQ(log_.entries().size(), 1u);
    EXPECT_EQ(log_.entries()[0].type, LogType::Error);
    EXPECT_EQ(log_.entries()[0].category, "Bundle");
  }
}

TEST_F(BundleTest, ResourcesAreFoundByNameAndExtension) {
  fs::path path = makeBundle("Game.app", kXmlInfo);
  write(path / "project.json", "{}");
  write(path / "README", "x");
  write(path / "jsb-adapter" / "jsb-builtin.js", "");
  write(root_ / "outside.json", "{}");
  Bundle bundle(path);
  struct Case {
    const char* name;
    const char* extension;
    const char* subdirectory;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"project", "json", "", path / "project.json"},
      {"project", ".json", "", path / "project.json"},
      {"project.json", "", "", path / "project.json"},
      {"README", "", "", path / "README"},
      {"jsb-builtin", "js", "jsb-adapter", path / "jsb-adapter" / "jsb-builtin.js"},
      {"project", "js", "", std::nullopt},
      {"missing", "json", "", std::nullopt},
      {"", "json", "", std::nullopt},
      {"outside", "json", "..", std::nullopt},
      {"../outside", "json", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bundle.pathForResource(c.name, c.extension, c.subdirectory), c.expected)
        << c.subdirectory << "/" << c.name << "." << c.extension;
  }
}

TEST_F(BundleTest, TheApplicationNamesTheMainAndTheSDKBundle) {
  fs::path game = makeBundle("Game.app", kXmlInfo);
  fs::path sdk = makeBundle("OrvaneSDK.bundle", binaryPlist());
  Bundle::setMainBundlePath(game);
  Bundle::setSDKBundlePath(sdk);
  EXPECT_EQ(Bundle::mainBundle()->bundlePath(), game);
  EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "com.orvane.demo");
  EXPECT_EQ(Bundle::sdkBundle()->bundleIdentifier(), "com.orvane.bin");
  EXPECT_EQ(Bundle::mainBundle(), Bundle::mainBundle());

  Bundle::setMainBundlePath(sdk);
  EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "com.orvane.bin");
  Singletons::teardown();
  EXPECT_EQ(Bundle::mainBundle()->bundlePath(), sdk);
}

TEST_F(BundleTest, BundleWithPathNeedsAnExistingFolder) {
  EXPECT_EQ(Bundle::bundleWithPath(root_ / "nowhere"), nullptr);
  auto bundle = Bundle::bundleWithPath(makeBundle("Res.bundle", kXmlInfo));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->bundleIdentifier(), "com.orvane.demo");
}

}  // namespace
}  // namespace orvane::platform
