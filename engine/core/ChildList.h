#pragma once
#include <cstddef>
#include <vector>

namespace engine {

class Transform;

// A transform's children in sibling order. A pool's pivot holds tens of
// thousands of idle copies and hands out the oldest first, the garden hands
// them back newest first: taking a child off either end costs nothing per
// sibling, and one in the middle is found from the nearer end. The slots
// freed at the front are reused by a child put first and given back once
// they are the larger part of the list, so a run of removals costs in all
// what one pass over the list costs.
class ChildList {
public:
    using iterator = Transform**;
    using const_iterator = Transform* const*;

    ChildList() = default;
    ChildList(std::vector<Transform*> list) : items(std::move(list)) {}

    iterator begin() { return items.data() + head; }
    iterator end() { return items.data() + items.size(); }
    const_iterator begin() const { return items.data() + head; }
    const_iterator end() const { return items.data() + items.size(); }
    std::size_t size() const { return items.size() - head; }
    bool empty() const { return size() == 0; }
    Transform* operator[](std::size_t i) const { return items[head + i]; }
    Transform* back() const { return items.back(); }

    void clear() {
        items.clear();
        head = 0;
    }
    void push_back(Transform* t) { items.push_back(t); }
    // At a sibling index clamped to the list.
    void Insert(std::size_t at, Transform* t) {
        if (at == 0 && head > 0) {
            items[--head] = t;
            return;
        }
        if (at > size()) at = size();
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(head + at), t);
    }
    // False when t is not in the list.
    bool Remove(const Transform* t) {
        std::size_t lo = head, hi = items.size();
        while (lo < hi) {
            if (items[lo] == t) return RemoveAt(lo);
            if (items[hi - 1] == t) return RemoveAt(hi - 1);
            ++lo;
            --hi;
        }
        return false;
    }
    // Where t stands, or size() when it is not in the list.
    std::size_t IndexOf(const Transform* t) const {
        for (std::size_t i = head; i < items.size(); ++i)
            if (items[i] == t) return i - head;
        return size();
    }

private:
    bool RemoveAt(std::size_t i) {
        if (i + 1 == items.size()) {
            items.pop_back();
        } else if (i == head) {
            items[head++] = nullptr;
        } else {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (head == items.size()) {
            clear();
        } else if (head * 2 > items.size()) {
            items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        return true;
    }

    std::vector<Transform*> items;
    std::size_t head = 0; // freed slots before the first child
};

} // namespace engine
