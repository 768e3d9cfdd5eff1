#pragma once
#include "engine/core/internal/EngineOnly.h"
// The slot pools a physics world keeps its states in. Values never move
// while they live (the physics libraries hold pointers into them), hence the
// fixed-size chunks; a freed slot's generation moves on, so the ids naming it
// go stale. Every component's state lookup lands here, several times a body
// per step, so an index is a shift and a mask rather than a deque's division.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/StateHandle.h"

namespace engine::detail {

template <typename T> class SlotPool {
public:
    using Id = SlotId<T>;

    // A fresh value whose `self` names it.
    T& Create() {
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = slotCount++;
            if ((index >> kChunkBits) >= chunks.size()) chunks.push_back(std::make_unique<Slot[]>(kChunkSize));
        }
        Slot& s = At(index);
        s.value.emplace();
        s.value->self = Id{index, s.generation};
        s.orderPos = static_cast<std::uint32_t>(order.size());
        order.push_back(index);
        return *s.value;
    }

    T* Get(Id id) {
        if (id.index >= slotCount) return nullptr;
        Slot& s = At(id.index);
        return s.value && s.generation == id.generation ? &*s.value : nullptr;
    }

    // Ends the value; every id naming it reads as empty from now on.
    void Destroy(Id id) {
        if (!Get(id)) return;
        Slot& s = At(id.index);
        s.value.reset();
        ++s.generation;
        // The worlds step their states in creation order, so that order stays;
        // the gap is closed later, all gaps at once, so that destroying a
        // whole world costs what it holds and not its square.
        order[s.orderPos] = kGap;
        ++gaps;
        freeSlots.push_back(id.index);
        if (gaps > 64 && gaps * 2 > order.size()) CloseGaps();
    }

    std::size_t size() const { return order.size() - gaps; }
    bool empty() const { return size() == 0; }

    // Live values in creation order, as pointers that last while walking; creating
    // or destroying while walking is not allowed.
    class Iterator {
    public:
        Iterator(SlotPool* p, std::size_t i) : pool(p), at(i) { SkipGaps(); }
        T* operator*() const { return &*pool->At(pool->order[at]).value; }
        Iterator& operator++() {
            ++at;
            SkipGaps();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return at != o.at; }

    private:
        void SkipGaps() {
            while (at < pool->order.size() && pool->order[at] == kGap) ++at;
        }
        SlotPool* pool;
        std::size_t at;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, order.size()); }

private:
    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 1;
        std::uint32_t orderPos = 0;
    };
    static constexpr std::uint32_t kGap = 0xffffffffu;
    void CloseGaps() {
        std::erase(order, kGap);
        for (std::uint32_t i = 0; i < order.size(); ++i) At(order[i]).orderPos = i;
        gaps = 0;
    }
    static constexpr std::uint32_t kChunkBits = 5;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    Slot& At(std::uint32_t index) { return chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }

    std::vector<std::unique_ptr<Slot[]>> chunks;
    std::uint32_t slotCount = 0;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> order; // kGap where a destroyed value stood
    std::size_t gaps = 0;
};

} // namespace engine::detail
