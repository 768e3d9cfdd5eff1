#pragma once
// A level that only its fields are read from, made the level in play for the
// life of the object: its object stays switched off, so it builds no tray and
// no cauldron of its own. Tests put the parts they play with in its fields.
#include "engine/core/GameObject.h"
#include "level/Level.h"

namespace testing_support {

class LevelInPlay {
public:
    engine::Ref<Level> level;

    LevelInPlay() : previous(Level::current) {
        auto go = engine::GameObject::Create("Level");
        go->SetActive(false);
        level = go->AddComponent<Level>();
        Level::current = level;
    }
    ~LevelInPlay() { Level::current = previous; }
    LevelInPlay(const LevelInPlay&) = delete;
    LevelInPlay& operator=(const LevelInPlay&) = delete;
    Level* operator->() const { return level.Get(); }

private:
    engine::Ref<Level> previous;
};

} // namespace testing_support
