/*
 * Keeps a render texture's size, depth and format on the CPU side, while its GPU storage comes and
 * goes through the current device. Create and Release move it between the two states, and size and
 * depth are fixed while storage exists. Two pieces of state are shared by the whole process: the
 * active texture, and a small pool that GetTemporary takes from and ReleaseTemporary returns to.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {
// Kept for the whole process: render textures destroyed at exit still ask it.
Ref<RenderTexture>& ActiveRef() {
    static auto* active = new Ref<RenderTexture>();
    return *active;
}
std::vector<std::shared_ptr<RenderTexture>>& TemporaryPool() {
    static std::vector<std::shared_ptr<RenderTexture>> pool;
    return pool;
}
} // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depthBits(depth), texFormat(format) {
    SetName("RenderTexture");
    // A bad size is logged but still gives a usable object: 0 x 64 becomes 1 x 64.
    texWidth = std::max(1, width);
    texHeight = std::max(1, height);
    if (width <= 0 || height <= 0) Log::Error("RenderTexture: the size must be positive");
    filter = FilterMode::Bilinear;
    wrap = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() {
    if (ActiveRef().Get() == this) ActiveRef().Reset();
    Release();
}

void RenderTexture::SetSize(int width, int height) {
    if (created) {
        Log::Error("RenderTexture: the size of a created render texture cannot change; Release it first");
        return;
    }
    texWidth = std::max(1, width);
    texHeight = std::max(1, height);
    Touch();
}

void RenderTexture::SetDepth(int bits) {
    if (created) {
        Log::Error("RenderTexture: the depth of a created render texture cannot change; Release it first");
        return;
    }
    depthBits = bits;
}

bool RenderTexture::Create() {
    if (created) return true;
    RenderDevice* d = RenderSystem::Get().device();
    if (!d) return false;
    // A failed creation leaves the flag false, so a later call tries again.
    created = d->CreateRenderTexture(*this);
    return created;
}

void RenderTexture::Release() {
    if (!created) return;
    if (RenderDevice* d = RenderSystem::Get().device()) d->ReleaseRenderTexture(*this);
    // The slot and flag are cleared even when no device is left to tell.
    gpuSlot.Reset();
    created = false;
}

RenderTexture* RenderTexture::active() {
    return ActiveRef().Get();
}

void RenderTexture::SetActive(RenderTexture* rt) {
    ActiveRef() = Ref<RenderTexture>(rt);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
    auto& pool = TemporaryPool();
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if ((*it)->width() == width && (*it)->height() == height && (*it)->depth() == depth &&
            (*it)->format() == format) {
            auto rt = *it;
            // Taking the texture out of the pool keeps a second caller from getting it too.
            // Nothing is reset, so it arrives as its last user left it.
            pool.erase(it);
            return rt;
        }
    auto rt = std::make_shared<RenderTexture>(width, height, depth, format);
    rt->SetName("TempBuffer");
    return rt;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    if (!rt) return;
    auto& pool = TemporaryPool();
    // Releasing the same texture twice adds it once, otherwise two callers could be handed it.
    if (std::find(pool.begin(), pool.end(), rt) == pool.end()) pool.push_back(rt);
    // A handful is plenty for the copies the game makes.
    if (pool.size() > 8) pool.erase(pool.begin());
}

} // namespace engine
