#pragma once
// The portrait studio of the game scene: builds a saved Brewling off-screen,
// renders it with its own camera, writes the picture as a PNG file per
// Brewling in the data folder and hands out sprites of those files, cached
// per Brewling id for the rest of the scene.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/math/MathTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/serial/Field.h"
#include "engine/ui/Sprite.h"
#include "framework/Singletons.h"

class PrizeBody;

class BrewlingImages : public SingletonScene<BrewlingImages> {
public:
    engine::Vector2Int imageSize{256, 256};
    engine::Ref<engine::Camera> cam;
    std::shared_ptr<engine::RenderTexture> rt;
    std::shared_ptr<engine::Texture2D> texture;
    // Height of the Brewling above the studio's origin.
    float zeroY = 0.2f;
    engine::Ref<PrizeBody> brewling;
    // The portraits handed out last, at most kCachedSprites of them (the one
    // used longest ago goes first): a collection of thousands must not keep
    // thousands of pictures.
    std::map<int, std::shared_ptr<engine::Sprite>> loadedSprites;
    static constexpr std::size_t kCachedSprites = 64;
    // A portrait file whose header claims a side past this is refused (its
    // picture would be far larger than any the studio takes) and made again.
    static constexpr std::uint32_t kMaxPortraitSide = 1024;
    // A portrait file larger than this is refused unread: a picture of the
    // largest side, stored raw, is about 4 MiB.
    static constexpr std::size_t kMaxPortraitBytes = 8u << 20;

    void VisitFields(engine::FieldVisitor& v) override;
    // Registers as the scene's studio, then switches itself off until a picture is taken.
    void Awake() override;
    void OnValueChanged() override {}

    // The cached sprite; else the portrait file's picture (cached); none when
    // there is no file, it is larger than kMaxPortraitBytes, it claims a size
    // past kMaxPortraitSide or it does not decode (each logged).
    static std::shared_ptr<engine::Sprite> LoadSprite(int brewlingId);
    static std::shared_ptr<engine::Sprite> TakeBrewlingPicture(int brewlingId);

    // Builds the saved Brewling in the studio; without a body that the mesh
    // catalogue holds nothing is built (logged).
    void PrepBrewling(int brewlingId);
    void PrepTextures();
    // Renders, stores and hands out the portrait; with nothing built (or no
    // camera) no file is written and none is handed out (logged). The camera
    // keeps the way it is turned and is moved to frame the Brewling first.
    std::shared_ptr<engine::Sprite> TakePicture(int brewlingId);
    void GetTexture();
    void DisposeRT();
    bool SaveTexture(int brewlingId);
    // Share of the portrait's side that the Brewling's wider extent takes; the
    // rest is a margin, so nothing of it is cut.
    static constexpr float kFramedShare = 0.88f;
    // Moves the camera along its own axes so every shown mesh of the studio
    // Brewling lies inside kFramedShare of the picture, centred, touching that
    // bound on its wider side: bodies differ much in size and a tail or ears
    // add to them, so one fixed place would leave a small body lost in its
    // portrait. Nothing moves without a Brewling with a shown mesh.
    void FrameBrewling();

    // Inside the data folder.
    static std::string GetFolderPath() { return "brewling_icons"; }
    static std::string GetPath(int brewlingId) {
        return GetFolderPath() + "/brewling_icon_" + std::to_string(brewlingId) + ".png";
    }

    // The studio's whole sequence for one saved Brewling: switch on, build,
    // textures, "Idle" from its start, picture.
    static std::shared_ptr<engine::Sprite> Portray(int brewlingId);

private:
    void DestroyBrewling();
    void Cache(int brewlingId, std::shared_ptr<engine::Sprite> sprite);
    // Ids of loadedSprites, used longest ago first.
    std::list<int> recentIds;
};
