// The cauldron reward popup on a mesh catalogue of three stand-in cauldrons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/storage/DurableWrites.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "framework/PlayerData.h"
#include "level/Cauldron.h"
#include "level/MeshAssets.h"
#include "screens/CanvasController.h"
#include "screens/UI_CauldronReward.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Three openings over three cauldrons must save levels 1, 2 and 2: the level rises by one until it
// reaches the last index, then stays there while the opening still commits once.
TEST(CauldronRewardTest, EveryOpeningRaisesTheCauldronRecordsTheLevelAndShowsOnlyTheNewCauldron) {
    testing_support::TestWorld tw;
    // Records cached by an earlier test in the same process could shift the starting level, so
    // they are dropped here and again at the end.
    PlayerData::ResetCachedRecords();
    std::vector<Ref<GameObject>> templates;
    for (int i = 0; i < 3; ++i) {
        auto go = GameObject::Create("Cauldron_" + std::to_string(i));
        go->SetActive(false);
        go->AddComponent<Cauldron>();
        // The child is there for the layer check below: the canvas layer has to reach the copy's
        // children, not just its root.
        GameObject::Create("Pot")->transform()->SetParent(go->transform());
        templates.push_back(go);
    }
    testing_support::CatalogueOverride<MeshAssets> meshes([templates](MeshAssets& m) {
        for (const auto& t : templates)
            m.cauldrons.push_back(TemplateRef<>(t));
    });
    auto root = GameObject::Create("CauldronReward", std::make_unique<RectTransform>());
    // The root stays inactive until the pivot is assigned, because activating it in the loop is
    // what hands out the cauldron.
    root->SetActive(false);
    auto popup = root->AddComponent<UI_CauldronReward>();
    auto pivot = GameObject::Create("CauldronPivot", std::make_unique<RectTransform>());
    pivot->transform()->SetParent(root->transform(), false);
    popup->cauldronPivot = pivot->transform();
    auto screens = GameObject::Create("Canvas")->AddComponent<CanvasController>();
    screens->popups.push_back(root);

    PlayerData::SetSelectedLevelIdx(0);
    for (int expected : {1, 2, 2}) {
        // The new cauldron and the level's paid mark reach the file in one
        // write: a game killed between two would hand the level's cauldron out again.
        const long writes = DurableWrites::count();
        root->SetActive(true);
        EXPECT_EQ(DurableWrites::count() - writes, 1) << "one commit for the cauldron and its paid level";
        tw.Step();
        EXPECT_EQ(PlayerData::CauldronLevel(), expected) << "the last cauldron is shown again";
        EXPECT_TRUE(PlayerData::HasLevelUnlockedCauldron(0));
        auto shown = pivot->GetComponentsInChildren<Cauldron>(true);
        // Inactive objects are searched too, so a single match means the previous opening's
        // cauldron has left the pivot.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->gameObject()->name().rfind("Cauldron_" + std::to_string(expected), 0), 0u)
            << shown[0]->gameObject()->name();
        EXPECT_EQ(shown[0]->transform()->GetChild(0)->gameObject()->layer(), 5) << "drawn by the canvas";
        // Collecting has to close the popup, or the next round's SetActive(true) would change
        // nothing.
        popup->ClickedCollect();
        tw.Step();
        EXPECT_FALSE(root->activeSelf());
    }
    PlayerData::ResetCachedRecords();
    SaveStore::Close();
}

} // namespace
