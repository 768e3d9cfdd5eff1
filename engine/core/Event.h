#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners called in the order they were added. Functions cannot
// be compared, so AddListener hands back a handle that RemoveListener takes.
// A listener may add or remove listeners (itself included) while the event is
// being raised: the call goes to the listeners present when Invoke began,
// minus any removed since.
template <typename... Args> class Event {
public:
    using Handle = std::uint64_t;
    using Listener = std::function<void(Args...)>;

    Handle AddListener(Listener listener) {
        Handle handle = ++lastHandle;
        entries.push_back({handle, std::make_shared<Listener>(std::move(listener))});
        return handle;
    }
    // Unknown or already removed handles are ignored.
    void RemoveListener(Handle handle) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) {
                                         if (e.handle != handle) return false;
                                         *e.alive = false;
                                         return true;
                                     }),
                      entries.end());
    }
    void RemoveAllListeners() {
        for (auto& e : entries)
            *e.alive = false;
        entries.clear();
    }
    std::size_t listenerCount() const { return entries.size(); }
    bool hasListeners() const { return !entries.empty(); }

    void Invoke(Args... args) {
        if (entries.empty()) return;
        std::vector<Entry> snapshot = entries;
        for (auto& e : snapshot)
            if (*e.alive) (*e.listener)(args...);
    }

private:
    struct Entry {
        Handle handle;
        std::shared_ptr<Listener> listener;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    };
    std::vector<Entry> entries;
    Handle lastHandle = 0;
};

} // namespace engine
