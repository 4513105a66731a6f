#include "platform/system/HostInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/system/Device.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

class HostInfoTest : public test::OrvaneTest {
 protected:
  void SetUp() override { Device::Sandbox::reset(); }
  void TearDown() override { Device::Sandbox::reset(); }
};

TEST_F(HostInfoTest, HostFactsAreSane) {
  EXPECT_GT(HostInfo::physicalMemory(), 0u);
  EXPECT_GE(HostInfo::pageSize(), 1024u);
  auto freePages = HostInfo::freePageCount();
  ASSERT_TRUE(freePages);
  EXPECT_GT(*freePages, 0u);
  EXPECT_LE(*freePages * HostInfo::pageSize(), HostInfo::physicalMemory());
  EXPECT_GE(HostInfo::processorCount(), 1u);
  EXPECT_GE(HostInfo::activeProcessorCount(), 1u);
  EXPECT_LE(HostInfo::activeProcessorCount(), HostInfo::processorCount());
}

TEST_F(HostInfoTest, InterfacesIncludeTheLoopbackAddress) {
  auto addresses = HostInfo::interfaceAddresses();
  ASSERT_TRUE(addresses);
  auto loopback = std::find_if(addresses->begin(), addresses->end(),
                               [](const InterfaceAddress& a) { return a.loopback; });
  if (loopback == addresses->end()) GTEST_SKIP() << "no IPv4 loopback on this host";
  EXPECT_EQ(loopback->address, "127.0.0.1");
  EXPECT_TRUE(loopback->up);
  EXPECT_FALSE(loopback->name.empty());
  for (const auto& address : *addresses) {
    EXPECT_EQ(std::count(address.address.begin(), address.address.end(), '.'), 3)
        << address.address;
  }
}

TEST_F(HostInfoTest, ReadsKilobytesOfMeminfoLines) {
  const char* meminfo =
      "MemTotal:       16318480 kB\n"
      "MemFree:         2048 kB\n"
      "MemAvailable:   9000000 kB\n"
      "Broken:         kB\n"
      "Huge:           99999999999999999999 kB\n"
      "Sign:           -5 kB";
  struct Case {
    const char* key;
    std::optional<uint64_t> kilobytes;
  };
  const std::vector<Case> cases = {{"MemTotal", 16318480},    {"MemFree", 2048},
                                   {"MemAvailable", 9000000}, {"Mem", std::nullopt},
                                   {"Broken", std::nullopt},  {"Huge", std::nullopt},
                                   {"Sign", std::nullopt},    {"Missing", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(HostInfo::meminfoKilobytes(meminfo, c.key), c.kilobytes) << c.key;
  }
  EXPECT_EQ(HostInfo::meminfoKilobytes("", "MemFree"), std::nullopt);
}

TEST_F(HostInfoTest, SandboxStandsInForMemoryAndInterfaces) {
  HostInfo::Sandbox::setMemory(4ull << 30, std::nullopt);
  EXPECT_EQ(HostInfo::physicalMemory(), 4ull << 30);
  EXPECT_EQ(HostInfo::freePageCount(), std::nullopt);
  HostInfo::Sandbox::setMemory(0, 1000);
  EXPECT_EQ(HostInfo::physicalMemory(), 0u);
  EXPECT_EQ(HostInfo::freePageCount(), 1000u);

  const std::vector<InterfaceAddress> cellularOnly = {
      {"lo0", "127.0.0.1", true, true, true},
      {"en0", "192.168.1.5", false, false, false},
      {"pdp_ip0", "10.20.30.40", true, true, false},
  };
  HostInfo::Sandbox::setInterfaceAddresses(cellularOnly);
  EXPECT_EQ(HostInfo::interfaceAddresses(), cellularOnly);
  HostInfo::Sandbox::failInterfaceListing();
  EXPECT_EQ(HostInfo::interfaceAddresses(), std::nullopt);

  Device::Sandbox::reset();
  EXPECT_GT(HostInfo::physicalMemory(), 0u);
  EXPECT_TRUE(HostInfo::interfaceAddresses());
}

}  // namespace
}  // namespace orvane::platform
