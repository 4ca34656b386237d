// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every benchmark measures with: a steady clock, samples with their median, and runs of
// several kinds interleaved so that no kind always follows the same one.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

inline double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

class Samples {
public:
    void add(double value) { values_.push_back(value); }
    double median() const {
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n == 0 ? 0.0 : n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
    double min() const { return values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end()); }
    double max() const { return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end()); }
    std::size_t size() const { return values_.size(); }
    std::size_t countAbove(double limit) const {
        return static_cast<std::size_t>(
            std::count_if(values_.begin(), values_.end(), [limit](double v) { return v > limit; }));
    }

private:
    std::vector<double> values_;
};

// Runs each measurement `runs` times, rotating which goes first. A null Samples discards the
// value (warm-up runs).
inline void interleave(int runs, std::vector<std::pair<Samples*, std::function<double()>>> kinds) {
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            auto& [samples, measure] = kinds[(k + static_cast<std::size_t>(run)) % kinds.size()];
            const double value = measure();
            if (samples != nullptr) {
                samples->add(value);
            }
        }
    }
}

} // namespace velmora::bench
