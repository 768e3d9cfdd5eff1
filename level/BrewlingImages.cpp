/*
 * Takes a portrait of a saved Brewling and serves it as a sprite. Portray switches the studio
 * object on, builds the model, makes the textures and starts the pose, then TakePicture frames,
 * renders, reads the pixels back, writes a PNG and loads that file again through LoadSprite. The
 * sprite handed out thus comes from the stored file and enters the cache on the way. PrepBrewling
 * and PrepTextures must both run before each TakePicture, which uses up the model and both
 * textures and switches the studio off whether or not it succeeds.
 */
#include "level/BrewlingImages.h"

#include <algorithm>
#include <cmath>

#include "engine/storage/Png.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/storage/DataFiles.h"
#include "framework/EditorActions.h"
#include "framework/PlayerData.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"

BREW_REGISTER_COMPONENT(BrewlingImages)

void BrewlingImages::VisitFields(engine::FieldVisitor& v) {
    // Only the settings are visited; the textures, the model and the cache are state that is built
    // while the game runs.
    v("imageSize", imageSize);
    v("cam", cam);
    v("zeroY", zeroY);
}

void BrewlingImages::Awake() {
    SingletonScene<BrewlingImages>::Awake();
    gameObject()->SetActive(false);
}

// Works without a studio in the scene too: the file is then read and decoded at each call, since
// there is no cache to keep the sprite in.
std::shared_ptr<engine::Sprite> BrewlingImages::LoadSprite(int brewlingId) {
    auto self = Instance();
    if (self) {
        auto it = self->loadedSprites.find(brewlingId);
        if (it != self->loadedSprites.end()) {
            // Moving the id to the back marks it as used last, so Cache drops it after all the
            // others.
            self->recentIds.remove(brewlingId);
            self->recentIds.push_back(brewlingId);
            return it->second;
        }
    }
    const std::string path = GetPath(brewlingId);
    if (!engine::DataFiles::Exists(path)) return nullptr;
    // Refused unread past the bound (the read logs it): a padded file would
    // otherwise be read whole at every visit.
    auto bytes = engine::DataFiles::ReadBytes(path, kMaxPortraitBytes);
    if (!bytes) return nullptr;
    // The claimed size is checked before decoding because a small compressed file can unpack to a
    // huge picture. A side of 1024 passes and 1025 is refused; a file whose header gives no size
    // goes on to the decoder.
    if (auto claimed = engine::PngHeaderSize(bytes->data(), bytes->size());
        claimed && (claimed->first > kMaxPortraitSide || claimed->second > kMaxPortraitSide)) {
        engine::Log::Error("BrewlingImages.LoadSprite: the portrait \"" + path + "\" claims " +
                           std::to_string(claimed->first) + " x " + std::to_string(claimed->second) +
                           " pixels, past " + std::to_string(kMaxPortraitSide) + "; refused");
        return nullptr;
    }
    // The 2 x 2 size is only a start: the real one is read from the texture after the image is
    // loaded.
    auto tex = std::make_shared<engine::Texture2D>(2, 2);
    if (!tex->LoadImageQuietly(bytes->data(), bytes->size())) {
        engine::Log::Error("BrewlingImages.LoadSprite: the portrait \"" + path + "\" does not decode; no sprite");
        return nullptr;
    }
    const engine::Vector2 size(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    auto sprite = engine::Sprite::Create(tex, size, engine::Rect(0, 0, size.x, size.y),
                                         "brewling_icon_" + std::to_string(brewlingId));
    if (self) self->Cache(brewlingId, sprite);
    return sprite;
}

// The id is removed before it is added, so it stands in recentIds once. With 64 sprites held, a
// 65th drops the front id, never the new one at the back. TakePicture erases a sprite without
// touching recentIds, so a listed id may have no sprite; erasing it changes nothing and the loop
// moves on to the next.
void BrewlingImages::Cache(int brewlingId, std::shared_ptr<engine::Sprite> sprite) {
    recentIds.remove(brewlingId);
    recentIds.push_back(brewlingId);
    loadedSprites[brewlingId] = std::move(sprite);
    while (loadedSprites.size() > kCachedSprites && !recentIds.empty()) {
        loadedSprites.erase(recentIds.front());
        recentIds.pop_front();
    }
}

std::shared_ptr<engine::Sprite> BrewlingImages::TakeBrewlingPicture(int brewlingId) {
    auto self = Instance();
    return self ? self->TakePicture(brewlingId) : nullptr;
}

// A failed build does not end the sequence early: TakePicture finds no model, frees the textures
// and switches the studio off again.
std::shared_ptr<engine::Sprite> BrewlingImages::Portray(int brewlingId) {
    auto self = Instance();
    if (!self) return nullptr;
    self->gameObject()->SetActive(true);
    self->PrepBrewling(brewlingId);
    self->PrepTextures();
    // Starting at time 0 gives each portrait the same moment of the animation.
    if (self->brewling && self->brewling->anim) self->brewling->anim->Play("Idle", 0, 0.0f);
    return TakeBrewlingPicture(brewlingId);
}

void BrewlingImages::PrepBrewling(int brewlingId) {
    // Clearing first matters when the build below fails: a model left from an earlier call would
    // otherwise be pictured and stored under this id.
    DestroyBrewling();
    auto saved = PlayerData::GetSavedBrewling(brewlingId);
    if (!saved) {
        engine::Log::Error("BrewlingImages.PrepBrewling: no saved Brewling " + std::to_string(brewlingId));
        return;
    }
    // Points into the saved contributions, so it must not outlive them; the first Body entry wins.
    const IngredientPrizeContribution* body = nullptr;
    for (const auto& c : saved->contributions)
        if (c.contributionType == IngredientPrizeContribution::ContributionType::Body) {
            body = &c;
            break;
        }
    PrizeBody* templ = body ? body->bodyId.value() : nullptr;
    if (!templ) {
        engine::Log::Error("BrewlingImages.PrepBrewling: Brewling " + std::to_string(brewlingId) +
                           (body ? " names the body \"" + body->bodyId.name + "\", which the catalogue lacks"
                                 : " has no body") +
                           "; nothing is built");
        return;
    }
    // As named: a higher tier's body variant is not pictured.
    brewling = engine::Instantiate(engine::Ref<PrizeBody>(templ), transform());
    if (!brewling) return;
    brewling->Dress(saved->contributions);
    // The layer is set after Dress, so that children present by then are covered along with the
    // body. An unknown layer name gives a negative number, and the model then keeps its layers.
    const int layer = engine::LayerMask::NameToLayer("BrewlingImages");
    std::function<void(engine::Transform&)> onLayer = [&](engine::Transform& t) {
        t.gameObject()->SetLayer(layer);
        for (int i = 0; i < t.childCount(); ++i)
            onLayer(*t.GetChildPtr(i));
    };
    if (layer >= 0) onLayer(*brewling->transform());
    auto t = brewling->transform();
    // Scale and position are local to the studio, the parent given to Instantiate.
    t->SetLocalScale(engine::Vector3(0.18f));
    t->SetLocalPosition(engine::Vector3(0.0f, zeroY, 0.0f));
    t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

void BrewlingImages::PrepTextures() {
    // At least one pixel a side, even if imageSize holds zero or less. Both textures share this
    // size, so the read in GetTexture fills the whole picture.
    const int w = std::max(1, imageSize.x), h = std::max(1, imageSize.y);
    rt = std::make_shared<engine::RenderTexture>(w, h, 16);
    rt->Create();
    if (cam) cam->SetTargetTexture(rt);
    texture = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
}

std::shared_ptr<engine::Sprite> BrewlingImages::TakePicture(int brewlingId) {
    std::shared_ptr<engine::Sprite> sprite;
    if (!brewling || !cam || !rt || !texture) {
        engine::Log::Error("BrewlingImages.TakePicture: nothing to picture for Brewling " +
                           std::to_string(brewlingId) + "; no portrait is written");
        DisposeRT();
        texture.reset();
    } else {
        // The order counts: the camera is placed before it renders, and the render texture is
        // released only once its pixels are copied into texture, which SaveTexture then encodes.
        FrameBrewling();
        GetTexture();
        DisposeRT();
        if (SaveTexture(brewlingId)) {
            loadedSprites.erase(brewlingId); // the new picture, not one this run cached before
            sprite = LoadSprite(brewlingId);
        }
    }
    // Both branches end here, so the next picture starts without a model and with the studio off.
    DestroyBrewling();
    gameObject()->SetActive(false);
    return sprite;
}

void BrewlingImages::FrameBrewling() {
    if (!brewling || !cam) return;
    auto camTransform = cam->transform();
    const engine::Vector3 right = camTransform->right(), up = camTransform->up(),
                          forward = camTransform->forward();
    // In the camera's axes a point (x, y, z) seen from (cx, cy, cz) lies at
    // x' = (x - cx) / ((z - cz) t) across the picture, t the tangent of half
    // the view: it keeps inside kFramedShare when x - s(z - cz) <= cx <= x + s(z - cz),
    // s = kFramedShare t. The nearest cz meeting that for every point is
    // (min(x + s z) - max(x - s z)) / 2s, the tighter of the two directions.
    const float tanY = std::tan(cam->fieldOfView() * 0.5f * engine::kPi / 180.0f);
    // The same ratio as the render texture for positive sizes; 1 stands in where the height would
    // make the division fail.
    const float aspect = imageSize.y > 0 ? static_cast<float>(imageSize.x) / static_cast<float>(imageSize.y) : 1.0f;
    const float sx = kFramedShare * tanY * aspect, sy = kFramedShare * tanY;
    // hi: the most of x - s z over the points; lo: the least of x + s z (and the same for y).
    float loX = 1e30f, hiX = -1e30f, loY = 1e30f, hiY = -1e30f;
    bool any = false;
    for (const auto& filter : brewling->GetComponentsInChildren<engine::MeshFilter>()) {
        auto renderer = filter->GetComponent<engine::Renderer>();
        // Hidden parts must not widen the frame.
        if (!renderer || !renderer->enabled() || !filter->sharedMesh()) continue;
        const engine::Matrix4x4& toWorld = filter->transform()->localToWorldMatrix();
        // Each vertex is measured in world space rather than a bounding box, which would leave a
        // looser fit.
        for (const engine::Vector3& v : filter->sharedMesh()->vertices()) {
            const engine::Vector3 p = engine::MultiplyPoint3x4(toWorld, v);
            const float x = engine::Dot(p, right), y = engine::Dot(p, up),
                        z = engine::Dot(p, forward);
            hiX = std::max(hiX, x - sx * z), loX = std::min(loX, x + sx * z);
            hiY = std::max(hiY, y - sy * z), loY = std::min(loY, y + sy * z);
            any = true;
        }
    }
    // Without a point the start values of 1e30 would end up in the camera's position.
    if (!any) return;
    // With sx = sy = 0.44 and points reaching from -1 to 1 across and -0.5 to 0.5 upwards, all at
    // z = 0, the width asks for -2 / 0.88 = -2.27 and the height for -1.14. The smaller value is
    // the camera further back, so both fit, and cx and cy come out as 0.
    const float cz = std::min((loX - hiX) / (2.0f * sx), (loY - hiY) / (2.0f * sy));
    // Within the range each direction allows at that distance, the middle.
    const float cx = ((hiX + sx * cz) + (loX - sx * cz)) * 0.5f, cy = ((hiY + sy * cz) + (loY - sy * cz)) * 0.5f;
    // The three distances are measured from the world origin along the camera's axes, so the
    // result does not depend on where the camera stood before.
    camTransform->SetPosition(right * cx + up * cy + forward * cz);
}

// Needs cam, rt and texture, which TakePicture has checked. ReadPixels copies from the active
// render texture, so rt is made active for the copy and the previous one is put back afterwards.
void BrewlingImages::GetTexture() {
    engine::RenderTexture* previous = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(rt);
    cam->SetTargetTexture(rt);
    cam->Render();
    texture->ReadPixels(engine::Rect(0, 0, static_cast<float>(rt->width()), static_cast<float>(rt->height())), 0,
                        0);
    texture->Apply();
    engine::RenderTexture::SetActive(previous);
}

void BrewlingImages::DisposeRT() {
    // The camera lets go of the texture before it is released, so it is not left aimed at a freed
    // target.
    if (cam) cam->SetTargetTexture(nullptr);
    if (rt) rt->Release();
    rt.reset();
}

bool BrewlingImages::SaveTexture(int brewlingId) {
    if (!texture) return false;
    auto png = texture->EncodeToPNG();
    // Dropped whether or not the write succeeds, so another picture needs PrepTextures again.
    texture.reset();
    engine::DataFiles::CreateFolder(GetFolderPath());
    if (png.empty() || !engine::DataFiles::WriteBytes(GetPath(brewlingId), png.data(), png.size())) {
        engine::Log::Error("BrewlingImages.SaveTexture: the portrait of Brewling " + std::to_string(brewlingId) +
                           " could not be written");
        return false;
    }
    return true;
}

void BrewlingImages::DestroyBrewling() {
    if (!brewling) return;
    brewling->gameObject()->SetActive(false);
    EditorActions::DestroyImmidiate(brewling->gameObject());
    // The emptied reference is what the checks in TakePicture and FrameBrewling rely on.
    brewling.Reset();
}
