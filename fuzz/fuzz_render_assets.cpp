// Any bytes read as a glTF mesh (binary or text, with its materials and their
// pictures) and as a material file: never a crash, a hang or a leak; the mesh
// and materials that come back are consistent.
// The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/GltfImport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/render/Texture.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "fuzz/FuzzRecords.h"

namespace {
void SetUp() {
    static bool done = [] {
        fuzz::SilenceLog();
        engine::Resources::SetRoot(BREW_FUZZ_RESOURCES);
        engine::Resources::Install();
        engine::RegisterRenderTypes();
        return true;
    }();
    (void)done;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUp();
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 2) {
        std::string_view text(reinterpret_cast<const char*>(data), size);
        auto material = engine::ReadMaterialJson(text, "Fuzz/Material");
        if (!material || !material->shader()) __builtin_trap();
        engine::Assets::Clear();
        return 0;
    }
    engine::GltfResult r = engine::ImportGltf(data, size, mode == 0, "Fuzz/Mesh", "Fuzz/");
    if (!r.mesh) __builtin_trap();
    const engine::Mesh& m = *r.mesh;
    for (int s = 0; s < m.subMeshCount(); ++s)
        for (int i : m.GetTriangles(s))
            if (i < 0 || i >= m.vertexCount()) __builtin_trap();
    if (!r.error.empty() && m.vertexCount() != 0) __builtin_trap();
    if (r.error.empty() && static_cast<int>(r.materials.size()) != m.subMeshCount()) __builtin_trap();
    for (const auto& material : r.materials) {
        if (!material || !material->shader()) __builtin_trap();
        if (auto picture = material->mainTexture(); picture && (picture->width() < 1 || picture->height() < 1))
            __builtin_trap();
    }
    return 0;
}
