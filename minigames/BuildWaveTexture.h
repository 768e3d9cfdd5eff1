#pragma once
// A design-time baker: draws a radial wave into a texture from a curve (the
// curve's input is 1 at the centre and 0 at radialSize pixels out), positive
// values in one colour and negative ones in another, and saves it as a PNG
// among the game's resources. tools_gen/wave runs it on its template.
#include <memory>
#include <string>

#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Texture.h"
#include "framework/Singletons.h"

class BuildWaveTexture : public CustomBehaviour {
public:
    engine::Vector2Int size{256, 256};
    float radialSize = 128;
    engine::AnimationCurve curve;
    engine::Color positiveColor{1, 0, 0, 1};
    engine::Color negativeColor{0, 1, 0, 1};
    std::shared_ptr<engine::Texture2D> tex;
    // Folder under the asset folder, and the file's name without ".png".
    std::string path = "_Game/Textures";
    std::string fileName = "waveTest";

    // The asset folder the PNG is saved under; empty: the resources folder.
    inline static std::string assetFolder;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}

    // Bakes tex and shows it on the first mesh renderer in the object or below.
    void MakeTexture();
    // Writes tex into assetFolder/path/fileName.png and returns that file's path
    // from the project root (the asset folder's own name first). A folder that
    // does not exist, or nothing baked yet, writes nothing and returns "".
    std::string SaveTexture();
};
