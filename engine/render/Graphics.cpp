/*
 * Starts, replaces and shuts down the render device, and passes drawing calls on to the single
 * RenderSystem, which holds the device, the queued meshes and the overlays, so no state is kept
 * here. Initialize has to come before anything that needs a device: without one, Blit does
 * nothing, and copies into a render texture and screenshots to a file report failure. Reading
 * pixels back works on whichever render texture is active, so that code switches the active one
 * and puts the previous one back.
 */
#include "engine/render/Graphics.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/backend/EglSurface.h"
#include "engine/render/backend/GlDevice.h"
#include "engine/render/backend/NullDevice.h"
#include "engine/render/backend/SdlSurface.h"

namespace engine {

bool Graphics::Initialize(const GraphicsOptions& options) {
    RenderSystem& rs = RenderSystem::Get();
    rs.SetDevice(nullptr, GraphicsBackend::Null); // the old context goes before the new one is made
    // Each dimension falls back on its own: options of 0 by 1200 give 540 by 1200.
    int w = options.width > 0 ? options.width : 540, h = options.height > 0 ? options.height : 960;
    if (options.backend != GraphicsBackend::Null) {
        std::string error;
        std::unique_ptr<GlSurface> surface = options.backend == GraphicsBackend::Window
                                                 ? CreateSdlSurface(options.title, w, h, &error)
                                                 : CreateEglSurface(&error);
        if (surface) {
            auto device = std::make_unique<GlDevice>(std::move(surface), w, h);
            // A device whose Init fails is destroyed at the end of this block, before the null
            // device is installed below.
            if (device->Init(&error)) {
                // The renderer's name has to be read before the next line, whose move leaves
                // device null.
                QualitySettings::FollowRenderer(device->rendererName());
                rs.SetDevice(std::move(device), options.backend);
                return true;
            }
        }
        Log::Error("Graphics: " + error + "; nothing will be drawn");
        // Reached both when no surface could be made and when Init failed; error holds the reason
        // in either case. The null device still counts as a device, so isInitialized can be true
        // after Initialize has returned false.
        rs.SetDevice(std::make_unique<NullDevice>(w, h), GraphicsBackend::Null);
        return false;
    }
    rs.SetDevice(std::make_unique<NullDevice>(w, h), GraphicsBackend::Null);
    return true;
}

void Graphics::Shutdown() {
    RenderSystem::Get().SetDevice(nullptr, GraphicsBackend::Null);
}

bool Graphics::isInitialized() {
    return RenderSystem::Get().device() != nullptr;
}

GraphicsBackend Graphics::backend() {
    return RenderSystem::Get().backendKind();
}

std::string Graphics::deviceName() {
    RenderDevice* d = RenderSystem::Get().device();
    return d ? d->backendName() : "none";
}

std::string Graphics::rendererName() {
    RenderDevice* d = RenderSystem::Get().device();
    return d ? d->rendererName() : std::string();
}

void Graphics::Blit(const Texture* source, RenderTexture* target, const Material* material) {
    RenderDevice* d = RenderSystem::Get().device();
    if (!d) return;
    // A render texture can exist before its storage does, so it is created on first use. A null
    // target is the screen and has nothing to create.
    if (target && !target->IsCreated()) target->Create();
    d->Blit(source, target, material);
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                    const Material* material) {
    // An empty target pointer arrives as nullptr and so means the screen.
    Blit(source.get(), target.get(), material);
}

bool Graphics::CopyTexture(Texture& source, Texture& target) {
    if (source.width() != target.width() || source.height() != target.height()) {
        Log::Error("Graphics.CopyTexture: source and destination sizes differ");
        return false;
    }
    // The target's real type picks the path: the device fills a render texture, a Texture2D is
    // filled through its CPU pixels, and a target of another type is refused.
    auto* dstRt = dynamic_cast<RenderTexture*>(&target);
    auto* srcRt = dynamic_cast<RenderTexture*>(&source);
    if (dstRt) {
        RenderDevice* d = RenderSystem::Get().device();
        return d ? d->CopyTexture(source, *dstRt) : false;
    }
    auto* dst2 = dynamic_cast<Texture2D*>(&target);
    if (!dst2) return false;
    if (srcRt) {
        // Into CPU pixels: read the render texture back.
        RenderTexture* previous = RenderTexture::active();
        // ReadPixels takes its pixels from the active render texture, so the source is made active
        // just for the read. Without the restore afterwards, the caller would go on working with
        // the source as its active texture.
        RenderTexture::SetActive(srcRt);
        dst2->ReadPixels(Rect(0, 0, static_cast<float>(srcRt->width()), static_cast<float>(srcRt->height())),
                         0, 0);
        RenderTexture::SetActive(previous);
        dst2->Apply(false);
        return true;
    }
    if (auto* src2 = dynamic_cast<Texture2D*>(&source)) {
        // Both sides have CPU pixels here, so the active render texture plays no part.
        dst2->SetPixels32(src2->GetPixels32());
        dst2->Apply(false);
        return true;
    }
    return false;
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix,
                        std::shared_ptr<Material> material, int layer, Camera* camera, int submesh) {
    // The pointers are moved into the queue because drawing happens later; the caller need not
    // keep its own copies until then.
    RenderSystem::Get().QueueMesh(std::move(mesh), matrix, std::move(material), layer, camera, submesh);
}

int Graphics::AddScreenOverlay(int order, OverlayFn draw) {
    return RenderSystem::Get().AddOverlay(order, std::move(draw));
}

void Graphics::RemoveScreenOverlay(int handle) {
    RenderSystem::Get().RemoveOverlay(handle);
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    Vector2Int s = RenderSystem::Get().screenSize();
    auto tex = std::make_shared<Texture2D>(s.x, s.y, TextureFormat::RGBA32, false);
    RenderTexture* previous = RenderTexture::active();
    // With no render texture active, ReadPixels reads the screen.
    RenderTexture::SetActive(nullptr);
    tex->ReadPixels(Rect(0, 0, static_cast<float>(s.x), static_cast<float>(s.y)), 0, 0, false);
    RenderTexture::SetActive(previous);
    // The screen has no meaningful alpha; a picture of it should be opaque.
    std::vector<Color32> px = tex->GetPixels32();
    for (auto& p : px)
        p.a = 255;
    tex->SetPixels32(px);
    tex->Apply(false);
    return tex;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    // Only a missing device stops the capture here; the null device passes this check.
    if (!RenderSystem::Get().device()) {
        Log::Error("ScreenCapture: graphics are not running");
        return false;
    }
    std::vector<std::uint8_t> png = CaptureScreenshotAsTexture()->EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // An empty result from the encoder is caught first. A file that could not be opened shows up
    // as a failed write, so both cases end in the same error.
    if (png.empty() ||
        !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
        Log::Error("ScreenCapture: could not write " + path);
        return false;
    }
    return true;
}

} // namespace engine
