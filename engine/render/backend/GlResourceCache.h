#pragma once
// The GPU copies of meshes, textures, render textures and shader programs,
// made on first use and uploaded again when their source's version changes;
// and the upload of a material's values into a program.
#include <memory>
#include <string>

#include "engine/render/backend/GlStateCache.h"

namespace engine {
class Mesh;
} // namespace engine

namespace engine::gl {

class GlResourceCache : public GlStateCache {
public:
    AliveToken alive = std::make_shared<Alive>();
    GlslDialect dialect = GlslDialect::Glsl330;
    GLuint fallbackTex = 0;
    GLuint instanceVbo = 0;
    int instanceCapacity = 0, instanceCursor = 0;

    // Resources made by an earlier device (before a restart) are dropped and made again.
    template <typename T> T* Owned(GpuSlot& slot) {
        auto* r = static_cast<T*>(slot.resource.get());
        if (r && !SameOwner(r->alive, alive)) {
            slot.Reset();
            return nullptr;
        }
        return r;
    }

    GlTarget* EnsureTarget(RenderTexture& rt);
    void ApplySampler(const Texture& tex, bool mips);
    GLuint EnsureTexture(const Texture* tex);
    GlMesh* EnsureMesh(const Mesh& mesh);
    GLuint CompileStage(const Shader& shader, ShaderStage stage, std::string* log);
    GlProgram* EnsureProgram(const Shader& shader, std::string* logOut = nullptr);
    void ApplyMaterial(GlProgram& p, const Material& m, const Texture* mainTexOverride);
};

} // namespace engine::gl
