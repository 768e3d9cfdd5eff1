// Start-up loading: every mesh, picture, material, sprite sheet, render
// texture, physic material and sound under Resources/, each loaded by name
// through the asset loaders as the first scene's templates would, from a
// cold asset store each time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsTypesRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/render/Texture.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypesRegistry.h"

namespace {
namespace fs = std::filesystem;
using namespace engine;

// Pairs a resource name with the loader for its type. A plain function pointer lets loaders of
// different asset types sit in one list.
struct Item {
    std::string name;
    Object* (*load)(const std::string&);
};

// Each instantiation has the same signature whatever T is, which is what lets Item store it. The
// caller only compares the returned pointer with null.
template <typename T> Object* LoadAs(const std::string& name) { return Assets::Load<T>(name).Get(); }

// Walks the tree once and picks a loader from the extension, or from the declared kind for JSON.
// Files of other extensions and JSON of other kinds are left out, so they count neither as assets
// nor as loaded.
std::vector<Item> EveryResource() {
    std::vector<Item> items;
    const fs::path root(Resources::Root());
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), root);
        std::string ext = rel.extension().string();
        // Names are relative to the root, without extension and with forward slashes:
        // textures/leaf.png becomes textures/leaf. Two files differing only in extension give two
        // items of the same name, told apart by their loaders.
        std::string name = (rel.parent_path() / rel.stem()).generic_string();
        if (ext == ".glb" || ext == ".gltf") items.push_back({name, LoadAs<Mesh>});
        else if (ext == ".png") items.push_back({name, LoadAs<Texture2D>});
        else if (ext == ".wav") items.push_back({name, LoadAs<AudioClip>});
        else if (ext == ".json") {
            // The extension .json is shared by several asset types, so the kind has to be looked
            // up before a loader can be chosen.
            std::string kind = AssetKindOf(name);
            if (kind == "Material") items.push_back({name, LoadAs<Material>});
            else if (kind == "SpriteSheet") items.push_back({name, LoadAs<SpriteSheet>});
            else if (kind == "RenderTexture") items.push_back({name, LoadAs<RenderTexture>});
            else if (kind == "PhysicMaterial") items.push_back({name, LoadAs<PhysicMaterial>});
            else if (kind == "PhysicsMaterial2D") items.push_back({name, LoadAs<PhysicsMaterial2D>});
        }
    }
    return items;
}

void BM_LoadEveryResourceAsset(benchmark::State& state) {
    Log::SetSink([](LogLevel, const std::string&) {});
    // Installation and registration come before the list is built and stay outside the timed loop.
    Resources::Install();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    AudioClip::RegisterAssetLoader();
    const std::vector<Item> items = EveryResource();
    std::size_t loaded = 0;
    for (auto _ : state) {
        // Clearing is inside the timed loop, so an iteration also pays for dropping what the
        // previous one loaded.
        Assets::Clear();
        loaded = 0;
        // The comparison adds 1 for an asset and 0 for null. Since the count restarts each
        // iteration, the counter reports the last pass, not a sum.
        for (const Item& item : items) loaded += item.load(item.name) != nullptr;
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["assets"] = static_cast<double>(items.size());
    state.counters["loaded"] = static_cast<double>(loaded);
    Assets::Clear();
}
BENCHMARK(BM_LoadEveryResourceAsset)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
