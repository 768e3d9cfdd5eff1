#pragma once
// Damaged saved text kept where it can still be looked at, before anything is
// written over it, and kept to a bounded size: the first damages of a key and
// the latest, each cut to a length.
#include <cstddef>
#include <string>

namespace engine {

class KeyValueStore;

// How many damaged texts of one key are kept: under the key, then under it
// followed by 2, 3 and on.
inline constexpr int kKeptAsideCopies = 8;
// How much of each is kept; the rest is cut, and the log says so.
inline constexpr std::size_t kKeptAsideBytes = 256 * 1024;

// Keeps `text` (cut to kKeptAsideBytes) under `key`, or, when that holds an
// earlier damage, under the first of key + "2" … key + kKeptAsideCopies that
// is free; once all are taken the last is written over, so the first
// damages, nearest the player's own data, are the last to go. A text kept
// already is not kept twice. Returns the key that holds it.
std::string KeepAside(KeyValueStore& store, const std::string& key, const std::string& text);

} // namespace engine
