/*
 * Turns the selected level number or a stock count into the text a display shows.
 */
#include "framework/TextDataDisplayer.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(TextDataDisplayer)

std::string TextDataDisplayer::ShortCount(int count) {
    // The division drops the remainder: 15999 gives 15k, while 10000 is still written in full.
    if (count >= 10001) return std::to_string(count / 1000) + "k";
    return std::to_string(count);
}

std::string TextDataDisplayer::GetValue(Values value) {
    switch (value) {
    case Values::SelectedLevelNumber:
        return std::to_string(PlayerData::LevelNumber(PlayerData::SelectedLevelIdx()));
    case Values::Rocks:
        // Without a current world the count reads 0.
        return ShortCount(GardenGrid::CurrentWorld() ? GardenGrid::CurrentWorld()->inventory.rocks() : 0);
    case Values::Wood:
        return ShortCount(GardenGrid::CurrentWorld() ? GardenGrid::CurrentWorld()->inventory.wood() : 0);
    case Values::ManaCrystals:
        return ShortCount(PlayerData::ManaCrystals());
    }
    return "";
}
