#pragma once
// Buildings for garden tests: a mesh catalogue whose building rows carry
// models made in code (one pivot per worker slot), and a bought, constructed
// building stood on the grid the way construction leaves one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/serial/Json.h"
#include "garden/sites/BuildingMesh.h"
#include "garden/sites/GardenBuilding.h"
#include "level/MeshAssets.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"

// An inactive model template with `slots` pivots a little apart, each playing `animation`.
inline engine::Ref<engine::GameObject> BuildingModel(const std::string& name, int slots,
                                                     BuildingMesh::SlotAnimations animation) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    auto mesh = go->AddComponent<BuildingMesh>();
    for (int i = 0; i < slots; ++i) {
        auto pivot = engine::GameObject::Create("Slot" + std::to_string(i))->transform();
        pivot->SetParent(go->transform(), false);
        pivot->SetLocalPosition({0.6f * static_cast<float>(i), 0.2f, 0.3f});
        mesh->brewlingPositions.push_back({pivot, animation});
    }
    return go;
}

// Rows for every kind, each a 1 x 1 building with a model of `slots` slots;
// `edit` changes rows before the catalogue is made.
class BuildingCatalogue {
public:
    std::vector<MeshAssets::BuildingMesh> rows;
    std::vector<engine::Ref<engine::GameObject>> models;

    explicit BuildingCatalogue(int slots = 2, BuildingMesh::SlotAnimations animation = BuildingMesh::SlotAnimations::Fishing) {
        for (int k = 0; k < GardenBuilding::kBuildingTypeCount; ++k) {
            models.push_back(BuildingModel("Model" + std::to_string(k), slots, animation));
            MeshAssets::BuildingMesh row;
            row.buildingType = static_cast<GardenBuilding::BuildingType>(k);
            row.buildingObj = engine::TemplateRef<>(models.back());
            row.size = {1, 1};
            row.contructDuration = 60;
            rows.push_back(row);
        }
    }
    MeshAssets::BuildingMesh& Row(GardenBuilding::BuildingType kind) { return rows[static_cast<std::size_t>(kind)]; }
    // Makes the catalogue stand in for the shipped one; `extra` adds the rest of it.
    void Install(std::function<void(MeshAssets&)> extra = nullptr) {
        auto copy = rows;
        meshes.reset(); // the old stand-in's end forgets the catalogue, so it goes first
        meshes = std::make_unique<testing_support::CatalogueOverride<MeshAssets>>([copy, extra](MeshAssets& m) {
            m.buildings = copy;
            if (extra) extra(m);
        });
    }

private:
    std::unique_ptr<testing_support::CatalogueOverride<MeshAssets>> meshes;
};

// A bought and constructed building of that kind on `cell`, its model made and its slots recorded.
inline engine::Ref<GardenBuilding> AddConstructedBuilding(const engine::Ref<GardenController>& c, engine::Vector2Int cell,
                                                          GardenBuilding::BuildingType kind =
                                                              GardenBuilding::BuildingType::docks) {
    GardenBuilding::BuildingData d;
    d.buildingType = kind;
    d.purchased = true;
    d.constructed = true;
    auto* record = c->grid.GetCell(cell);
    record->data = engine::ToJson(d);
    record->isExecuteCompleted = true;
    auto b = AddSite<GardenBuilding>(c, cell, GardenGrid::CellType::Building);
    b->CreateBuildingMesh();
    return b;
}
