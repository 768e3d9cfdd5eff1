#pragma once
// Whole-number arithmetic for saved counts, which must never wrap round.
#include <limits>

namespace engine {

// a + b held at the int limits instead of wrapping round.
constexpr int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : sum < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                   : static_cast<int>(sum);
}

} // namespace engine
