#pragma once
// Where the first entry of each id lies in a list that its owners change
// freely (entries pushed, erased, the whole list read again), for lookups by
// id that run many times a frame. Nothing has to tell it of a change: a
// position is trusted only while the list has the length it had when the
// positions were taken and the entry there still has the id; otherwise a scan
// of the list answers and renews every position at once. So it answers what a
// scan for the first entry of that id answers (a list read again at the same
// length is trusted entry by entry, which holds while its ids are unique, as a
// repaired world's are); an id with no entry costs one scan, as it would
// without it. A copy starts empty, so a copied list never trusts positions
// taken in another.
#include <cstddef>
#include <optional>
#include <unordered_map>

class IdPositions {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    IdPositions() = default;
    IdPositions(const IdPositions&) {}
    IdPositions& operator=(const IdPositions&) {
        at.clear();
        length = 0;
        return *this;
    }

    // The position in `list` of the first entry whose idOf (an
    // std::optional<int>, none for an entry without id) is `id`, or npos.
    template <typename List, typename IdOf> std::size_t Find(const List& list, int id, IdOf idOf) {
        if (list.size() == length)
            if (auto it = at.find(id); it != at.end() && idOf(list[it->second]) == id) return it->second;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (idOf(list[i]) == id) {
                Renew(list, idOf);
                return i;
            }
        return npos;
    }

    // Whether the positions last taken found every id once: then the entry
    // Find answers is the only one of its id (while the list keeps that length).
    template <typename List> bool OneEach(const List& list) const {
        return list.size() == length && at.size() == length;
    }

private:
    template <typename List, typename IdOf> void Renew(const List& list, IdOf idOf) {
        at.clear();
        length = list.size();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const std::optional<int> id = idOf(list[i])) at.emplace(*id, i);
    }

    std::unordered_map<int, std::size_t> at;
    std::size_t length = 0;
};
