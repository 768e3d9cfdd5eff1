#include "framework/TimeScaleHold.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {
struct Hold {
    int id;
    std::string owner;
};

struct HoldState {
    std::vector<Hold> holds;
    int nextId = 1;
};

HoldState& State() {
    static HoldState state;
    // Holds belong to the world they were taken in: a reset world (a new test,
    // a restart) must not come up frozen by an advert that no longer exists.
    static const bool hooked = (engine::World::Get().onReset.AddListener([] { state.holds.clear(); }), true);
    (void)hooked;
    return state;
}
} // namespace

int TimeScaleHold::Begin(const std::string& owner) {
    auto& s = State();
    const int id = s.nextId++;
    s.holds.push_back({id, owner});
    engine::Time::SetTimeScale(0);
    return id;
}

void TimeScaleHold::End(int holdId) {
    auto& s = State();
    auto it = std::find_if(s.holds.begin(), s.holds.end(), [&](const Hold& h) { return h.id == holdId; });
    if (it == s.holds.end()) return;
    s.holds.erase(it);
    if (s.holds.empty()) engine::Time::SetTimeScale(1);
}

bool TimeScaleHold::isHeld() {
    return !State().holds.empty();
}

int TimeScaleHold::count() {
    return static_cast<int>(State().holds.size());
}

void TimeScaleHold::Clear() {
    State().holds.clear();
}
