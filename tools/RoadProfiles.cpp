/*
 * Supplies the shared cross-sections from a data asset to whichever maker still has none. Profiles
 * already filled are left alone, so a maker can call this before each build.
 */
#include "tools/RoadProfiles.h"

#include "engine/serial/Field.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "tools/ColliderMeshMaker.h"

BREW_REGISTER_DATA_ASSET(RoadProfiles)

void RoadProfiles::ApplyDefaults() {
    // The road counts as empty only when strips and caps are both missing; with just one of them
    // set, neither is replaced.
    bool roadEmpty = RoadMeshMaker::meshDataList.empty() && RoadMeshMaker::meshDataListGlobal.empty();
    bool ringEmpty = ColliderMeshMaker::meshData.empty();
    if (!roadEmpty && !ringEmpty) return;
    auto asset = engine::Resources::LoadDataAsset<RoadProfiles>("RoadProfiles");
    if (!asset) return; // the makers' size checks report what is missing
    if (roadEmpty) {
        RoadMeshMaker::meshDataList = asset->roadStrips;
        RoadMeshMaker::meshDataListGlobal = asset->roadCaps;
        // A material assigned earlier is kept even when the strips and caps are loaded.
        if (!RoadMeshMaker::meshMaterial) {
            auto material = std::make_shared<engine::Material>(asset->roadShader);
            material->SetColor(asset->roadColor);
            RoadMeshMaker::meshMaterial = material;
        }
    }
    if (ringEmpty) ColliderMeshMaker::meshData = asset->colliderRing;
}

void RoadProfiles::VisitFields(engine::FieldVisitor& v) {
    v("roadStrips", roadStrips);
    v("roadCaps", roadCaps);
    v("roadShader", roadShader);
    v("roadColor", roadColor);
    v("colliderRing", colliderRing);
}
