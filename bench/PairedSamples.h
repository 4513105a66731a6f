#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orvane::bench {

// Our figure and its floor, sampled side by side in one run (each sample of ours next to one of
// the floor, so that a change in the machine's load touches both), reported as the medians of
// each and the median of the per-sample ratios. The benchmark's own time is ours.
class PairedSamples {
 public:
  using Clock = std::chrono::steady_clock;

  // `unit` names the counters; the ratio is ours / floor, for costs and rates alike.
  explicit PairedSamples(std::string unit) : unit_(std::move(unit)) {}

  void add(double ours, double floor) {
    ours_.push_back(ours);
    floor_.push_back(floor);
    if (floor > 0) ratios_.push_back(ours / floor);
  }

  size_t size() const { return ours_.size(); }

  // Runs one sample of each, ours first every other time, so that neither always follows the
  // other; gives their durations (whatever each returns).
  template <class Ours, class Floor>
  std::pair<Clock::duration, Clock::duration> run(Ours&& ours, Floor&& floor) {
    Clock::duration o{}, f{};
    if (oursFirst_) {
      o = ours();
      f = floor();
    } else {
      f = floor();
      o = ours();
    }
    oursFirst_ = !oursFirst_;
    return {o, f};
  }

  // One sample of each as run() takes it, with ours as the benchmark's iteration time, added as
  // nanoseconds per operation.
  template <class Ours, class Floor>
  void sampleCost(benchmark::State& state, double operations, Ours&& ours, Floor&& floor) {
    const auto [o, f] = run(ours, floor);
    state.SetIterationTime(seconds(o));
    add(nanos(o) / operations, nanos(f) / operations);
  }

  // The same, added as millions of operations per second.
  template <class Ours, class Floor>
  void sampleRate(benchmark::State& state, double operations, Ours&& ours, Floor&& floor) {
    const auto [o, f] = run(ours, floor);
    state.SetIterationTime(seconds(o));
    add(operations / micros(o), operations / micros(f));
  }

  // Counters "ours_<unit>", "floor_<unit>" and "ratio".
  void report(benchmark::State& state) const {
    state.counters["ours_" + unit_] = median(ours_);
    state.counters["floor_" + unit_] = median(floor_);
    state.counters["ratio"] = median(ratios_);
    state.counters["samples"] = static_cast<double>(ours_.size());
  }

  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
  }

  static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
  static double nanos(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
  }
  static double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  }

 private:
  std::string unit_;
  std::vector<double> ours_;
  std::vector<double> floor_;
  std::vector<double> ratios_;
  bool oursFirst_ = true;
};

}  // namespace orvane::bench
