#pragma once
#include <string>

namespace engine {

// The 32 layers and their names. Layer 0 is "Default" and 5 is "UI"; the game's
// own layers are named in the table in Layers.cpp.
class LayerMask {
public:
    static int NameToLayer(const std::string& name); // -1 when unnamed
    static std::string LayerToName(int layer);       // "" when unnamed
    static void SetLayerName(int layer, const std::string& name);
    // A mask with the bits of the named layers set.
    static int GetMask(std::initializer_list<std::string> names);
};

} // namespace engine
