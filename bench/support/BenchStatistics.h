// Figures that have outliers (disk commits, other processes, the scheduler) are compared by
// their medians.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vek::bench {

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace vek::bench
