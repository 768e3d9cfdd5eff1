/*
 * Bakes and saves a radial wave image in two separate calls. MakeTexture evaluates the curve at
 * each pixel's distance from the centre and keeps the result in tex; SaveTexture encodes that tex
 * and doesn't bake by itself. After a field changes, MakeTexture has to run again before saving.
 */
#include "minigames/BuildWaveTexture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(BuildWaveTexture)

void BuildWaveTexture::VisitFields(engine::FieldVisitor& v) {
    v("size", size);
    v("radialSize", radialSize);
    v("curve", curve);
    v("positiveColor", positiveColor);
    v("negativeColor", negativeColor);
    v("path", path);
    v("fileName", fileName);
}

void BuildWaveTexture::MakeTexture() {
    // Sizes below 1 are raised to 1, so there is at least one pixel to fill.
    const int w = std::max(1, size.x), h = std::max(1, size.y);
    tex = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, true);
    const engine::Vector2 centre(w * 0.5f, h * 0.5f);
    // A zero radius would divide by zero: every pixel then sits past the rim.
    const float radius = radialSize > 0 ? radialSize : 1e-6f;
    std::vector<engine::Color> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = glm::length(engine::Vector2(x, y) - centre);
            // With a radius of 128, a pixel 64 away reads the curve at 0.5; beyond the radius the
            // input is negative.
            const float g = curve.Evaluate(1 - d / radius);
            // At most one term counts: g = 0.5 adds half of positiveColor, g = -0.5 half of
            // negativeColor, and 0 gives black.
            engine::Color c = engine::Color(0, 0, 0, 0) + positiveColor * std::max(0.0f, g) +
                              negativeColor * -std::min(0.0f, g);
            // Alpha was scaled along with the colours, so it is set back to opaque.
            c.a = 1;
            pixels[x + static_cast<size_t>(w) * y] = c;
        }
    tex->SetPixels(pixels);
    tex->Apply();
    if (auto mr = GetComponentInChildren<engine::MeshRenderer>())
        if (auto mat = mr->sharedMaterial()) mat->SetMainTexture(tex);
}

std::string BuildWaveTexture::SaveTexture() {
    namespace fs = std::filesystem;
    const std::string root = assetFolder.empty() ? engine::Resources::Root() : assetFolder;
    const std::string dir = root + "/" + path + "/";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "";
    if (!tex) {
        engine::Log::Warning("BuildWaveTexture: nothing baked to save as \"" + fileName + "\"");
        return "";
    }
    const std::vector<std::uint8_t> png = tex->EncodeToPNG();
    const std::string file = dir + fileName + ".png";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open also puts the stream in a failed state, so it is caught here too.
    if (!out) {
        engine::Log::Error("BuildWaveTexture: could not write " + file);
        return "";
    }
    std::string folderName = fs::path(root).lexically_normal().filename().string();
    // A root with a trailing slash has an empty last part: "a/Assets/" gets its name from the
    // parent path, giving "Assets".
    if (folderName.empty()) folderName = fs::path(root).lexically_normal().parent_path().filename().string();
    return folderName + "/" + path + "/" + fileName + ".png";
}
