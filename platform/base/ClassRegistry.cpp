#include "platform/base/ClassRegistry.h"

#include <algorithm>
#include <exception>

#include "platform/base/LogSink.h"
#include "platform/base/ProcessState.h"

namespace orvane::platform {

ClassRegistry& ClassRegistry::shared() {
  // Outlives every shared instance.
  static auto* registry =
      ProcessState::make<ClassRegistry>("class registry", [] { ClassRegistry::shared().clear(); });
  return *registry;
}

void ClassRegistry::registerClass(const std::string& name, const Entries& entries) {
  std::lock_guard lock(mutex_);
  auto& methods = classes_[name].methods;
  for (const auto& [key, method] : entries) methods[key] = std::make_shared<const Method>(method);
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

ClassRegistry::Registration ClassRegistry::addSlice(const std::string& name, std::type_index type,
                                                    Getter getter,
                                                    std::vector<std::string> selectors) {
  std::lock_guard lock(mutex_);
  Class& entry = classes_[name];
  const Registration registration = ++lastRegistration_;
  generation_.fetch_add(1, std::memory_order_acq_rel);
  entry.slices[type] = Slice{std::move(getter), registration};
  for (auto& selector : selectors) {
    if (std::find(entry.sliceSelectors.begin(), entry.sliceSelectors.end(), selector) ==
        entry.sliceSelectors.end()) {
      entry.sliceSelectors.push_back(std::move(selector));
    }
  }
  return registration;
}

void ClassRegistry::removeSlice(const std::string& name, std::type_index type,
                                Registration registration) {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(name);
  if (found == classes_.end()) return;
  Class& entry = found->second;
  auto slice = entry.slices.find(type);
  if (slice == entry.slices.end() || slice->second.registration != registration) return;
  entry.slices.erase(slice);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  if (entry.slices.empty()) entry.sliceSelectors.clear();
  if (entry.slices.empty() && entry.methods.empty()) classes_.erase(found);
}

std::shared_ptr<void> ClassRegistry::sliceOf(const std::string& name, std::type_index type) const {
  Getter getter;
  {
    std::lock_guard lock(mutex_);
    auto found = classes_.find(name);
    if (found == classes_.end()) return nullptr;
    auto slice = found->second.slices.find(type);
    if (slice == found->second.slices.end()) return nullptr;
    getter = slice->second.getter;
  }
  return getter ? getter() : nullptr;
}

std::optional<Json> ClassRegistry::call(const std::string& className,
                                        const std::string& selectorKey,
                                        const std::vector<Json>& args) const {
  auto entry = method(className, selectorKey);
  if (!entry) return std::nullopt;
  return invoke(*entry, className, selectorKey, args);
}

std::shared_ptr<const ClassRegistry::Method> ClassRegistry::method(
    std::string_view className, std::string_view selectorKey) const {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(className);
  if (found == classes_.end()) return nullptr;
  auto entry = found->second.methods.find(selectorKey);
  if (entry == found->second.methods.end() || !entry->second || !*entry->second) return nullptr;
  return entry->second;
}

std::optional<Json> ClassRegistry::invoke(const Method& method, std::string_view className,
                                          std::string_view selectorKey,
                                          const std::vector<Json>& args) {
  // Arguments often come from script; a method that trips over them fails this call only.
  try {
    return method(args);
  } catch (const std::exception& error) {
    writeLog("com.orvane", "ClassRegistry", LogType::Error, true,
             std::string(className) + " " + std::string(selectorKey) + " failed: " + error.what());
  }
  return std::nullopt;
}

bool ClassRegistry::responds(const std::string& className, const std::string& selectorKey) const {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(className);
  if (found == classes_.end()) return false;
  const Class& entry = found->second;
  if (auto method = entry.methods.find(selectorKey); method != entry.methods.end()) {
    return method->second && static_cast<bool>(*method->second);
  }
  return std::find(entry.sliceSelectors.begin(), entry.sliceSelectors.end(), selectorKey) !=
         entry.sliceSelectors.end();
}

bool ClassRegistry::hasClass(const std::string& className) const {
  std::lock_guard lock(mutex_);
  return classes_.contains(className);
}

std::vector<std::string> ClassRegistry::classNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, entry] : classes_) names.push_back(name);
  return names;
}

void ClassRegistry::clear() {
  std::lock_guard lock(mutex_);
  classes_.clear();
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace orvane::platform
