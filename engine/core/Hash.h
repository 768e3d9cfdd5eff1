#pragma once
// FNV-1a: stable across runs, builds and platforms, which saved names made of
// hashes rely on (animator state names, the text a garden's records belong to).
#include <cstdint>
#include <string_view>

namespace engine {

template <typename Word> struct Fnv1aParameters;
template <> struct Fnv1aParameters<std::uint32_t> {
    static constexpr std::uint32_t basis = 2166136261u, prime = 16777619u;
};
template <> struct Fnv1aParameters<std::uint64_t> {
    static constexpr std::uint64_t basis = 14695981039346656037ull, prime = 1099511628211ull;
};

// Word is std::uint32_t or std::uint64_t.
template <typename Word> constexpr Word Fnv1a(std::string_view text) {
    Word hash = Fnv1aParameters<Word>::basis;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= Fnv1aParameters<Word>::prime;
    }
    return hash;
}

} // namespace engine
