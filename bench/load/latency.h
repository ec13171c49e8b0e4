#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Latency figures of one kind of request: how many, and the percentiles of their times.
namespace zem::load {

struct Latencies {
  std::vector<double> ms;

  void add(double t) { ms.push_back(t); }
  void merge(const Latencies& other) { ms.insert(ms.end(), other.ms.begin(), other.ms.end()); }

  // The nearest-rank percentile; 0 when nothing was measured.
  double percentile(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(ms.size()) + 0.999999);
    return ms[std::clamp<size_t>(rank, 1, ms.size()) - 1];
  }

  void print(const std::string& name, double seconds) {
    std::printf("  %-10s %8zu  %8.1f/s  p50 %7.2f  p90 %7.2f  p99 %7.2f  max %8.2f ms\n", name.c_str(),
                ms.size(), static_cast<double>(ms.size()) / seconds, percentile(50), percentile(90),
                percentile(99), percentile(100));
  }
};

}  // namespace zem::load
