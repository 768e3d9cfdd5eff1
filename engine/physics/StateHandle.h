#pragma once
// How a physics component (and the world's states among themselves) name
// their state in a physics world: a slot index and the slot's generation.
// The world owns the states in slot pools; a handle whose slot was freed or
// reused reads as empty, so nothing can reach a state that is gone.
#include <cstdint>
#include <limits>

namespace engine::detail {

template <typename T> struct SlotId {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t index = kNone;
    std::uint32_t generation = 0;

    explicit operator bool() const { return index != kNone; }
    bool operator==(const SlotId&) const = default;

    // One word, for the physics libraries' user data.
    std::uint64_t Pack() const { return (static_cast<std::uint64_t>(generation) << 32) | index; }
    static SlotId Unpack(std::uint64_t word) {
        SlotId id;
        id.index = static_cast<std::uint32_t>(word & 0xffffffffu);
        id.generation = static_cast<std::uint32_t>(word >> 32);
        return id;
    }
};

struct BodyState;
struct ColliderState;
struct JointState;
struct Body2DState;
struct Collider2DState;

// Each world answers for its own kinds; empty for a stale or empty id.
BodyState* ResolveState(SlotId<BodyState> id);
ColliderState* ResolveState(SlotId<ColliderState> id);
JointState* ResolveState(SlotId<JointState> id);
Body2DState* ResolveState(SlotId<Body2DState> id);
Collider2DState* ResolveState(SlotId<Collider2DState> id);

// Reads like a pointer; holds only the id. Assigning a state takes its id
// (every state carries its own as `self`).
template <typename T> class StateHandle {
public:
    StateHandle() = default;
    StateHandle(std::nullptr_t) {}
    StateHandle(T* state) : id(state ? state->self : SlotId<T>{}) {}
    explicit StateHandle(SlotId<T> slot) : id(slot) {}

    T* Get() const { return id ? ResolveState(id) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }

    SlotId<T> id;
};

} // namespace engine::detail
