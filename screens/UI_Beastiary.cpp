#include "screens/UI_Beastiary.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "screens/BeastiaryElement.h"
#include "screens/CanvasController.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Main.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(UI_Beastiary)

void UI_Beastiary::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("content", content);
    v("elementSize", elementSize);
    v("spacing", spacing);
    v("brewlingsPrRow", brewlingsPrRow);
    v("elementTemplate", elementTemplate);
}

void UI_Beastiary::Awake() {
    UI_Popup::Awake();
    // The page buttons "2" to "5" call these by name.
    for (int page = 2; page <= 5; ++page)
        RegisterMessage("ClickedSetPage" + std::to_string(page),
                        std::function<void()>([this, page] { ClickedSetPage(page); }));
}

void UI_Beastiary::OnEnable() {
    UI_Popup::OnEnable();
    scroll = GetComponentInChildren<engine::ScrollRect>(true);
    if (PlayerData::LastBrewlingCreatedIngredientCount() > 0) {
        PlayerData::SetLastWatchedBeastiaryPage(PlayerData::LastBrewlingCreatedIngredientCount());
        PlayerData::SetLastBrewlingCreatedIngredientCount(0);
    }
    if (PlayerData::LastWatchedBeastiaryPage() <= 0) PlayerData::SetLastWatchedBeastiaryPage(3);
    SetupPage(PlayerData::LastWatchedBeastiaryPage());
    if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>()) tutorial->HideTutorials();
    if (auto gm = GameManager::Instance(); gm && gm->beastiaryCam) gm->beastiaryCam->SetEnabled(true);
}

void UI_Beastiary::RecordShownAsNew() {
    for (const auto& names : queuedNewIngredients)
        PlayerData::ShowAsNewInBeastiary(names);
    queuedNewIngredients.clear();
}

void UI_Beastiary::OnDisable() {
    UI_Popup::OnDisable();
    RecordShownAsNew();
    if (didQuit) return;
    // Both tags are refreshed after the recording, so neither shows a species just seen.
    if (auto main = CanvasController::GetPanel<UI_Main>()) main->ToggleBeastiaryNewTag();
    if (auto garden = CanvasController::GetPanel<UI_Garden>(); garden && garden->gameObject()->activeInHierarchy())
        garden->ToggleBeastiaryNewTag();
    if (auto gm = GameManager::Instance(); gm && gm->beastiaryCam) gm->beastiaryCam->SetEnabled(false);
}

void UI_Beastiary::OnApplicationQuit() {
    didQuit = true;
    RecordShownAsNew();
}

void UI_Beastiary::ClickedSetPage(int page) {
    SetupPage(page);
}

int UI_Beastiary::Bound(size_t i) const {
    if (groupCounts.empty()) return 0;
    return groupCounts[std::min(i, groupCounts.size() - 1)];
}

void UI_Beastiary::SetupPage(int ingredientCount) {
    const int page = std::min(5, ingredientCount);
    if (auto select = transform()->Find("PageSelect"))
        if (auto pageButton = select->Find(std::to_string(page)))
            engine::EventSystem::SetSelectedGameObject(pageButton->gameObject());
    PlayerData::SetLastWatchedBeastiaryPage(page);
    if (scroll) scroll->StopMovement();
    if (content) content->SetAnchoredPosition({content->anchoredPosition().x, 0});

    brewlingsCollected.clear();
    lockedBrewlings.clear();
    unlockedIngredients.clear();
    groupCounts.clear();
    const LevelAssets* assets = LevelAssets::Instance();
    const size_t groups = assets ? assets->ingredientGroups.size() : 0;
    if (groups < 3) {
        engine::Log::Error("UI_Beastiary: the catalogue has " + std::to_string(groups) +
                           " ingredient groups, not body, colour and feature; the page stays empty");
    } else {
        // Body, colour and feature: a further group (the merge level's Brewlings) names no species part.
        for (size_t g = 0; g < 3; ++g)
            groupCounts.push_back(static_cast<int>(assets->ingredientGroups[g].ingredients.size()));
        if (page <= 2) groupCounts = {groupCounts[0], groupCounts[2]};
        for (const auto& name : LevelAssets::ingredientNames())
            if (PlayerData::IsIngredientUnlocked(name)) unlockedIngredients.push_back(name);

        for (const auto& combination : PlayerData::GetUnlockedBrewlingCombinations().combinations) {
            const int n = static_cast<int>(combination.values.size());
            if (!(n == page || (page == 5 && n == 6) || (page == 3 && n == 2))) continue;
            const int positions = n == 2 ? 2 : page;
            std::vector<int> tuple;
            bool known = true;
            for (int j = 0; j < positions; ++j) {
                // A six-ingredient set drops its third ingredient.
                const std::string& name = combination.values[static_cast<size_t>(n == 6 && j >= 2 ? j + 1 : j)];
                const auto* group = LevelAssets::GetIngredientGroupFromIngredient(name);
                const bool speciesPart = group && group >= &assets->ingredientGroups[0] && group <= &assets->ingredientGroups[2];
                if (!speciesPart) {
                    engine::Log::Error("UI_Beastiary: a brewed set names \"" + name +
                                       "\", which no ingredient group holds; it is left out");
                    known = false;
                    break;
                }
                tuple.push_back(group->IndexOfIngredient(name));
            }
            if (!known) continue;
            if (std::none_of(brewlingsCollected.begin(), brewlingsCollected.end(),
                             [&](const std::vector<int>& t) { return EntryIdIsSame(t, tuple); }))
                brewlingsCollected.push_back(tuple);
        }
        if (!brewlingsCollected.empty()) {
            const size_t last = brewlingsCollected.front().size();
            std::stable_sort(brewlingsCollected.begin(), brewlingsCollected.end(),
                             [last](const std::vector<int>& a, const std::vector<int>& b) {
                                 for (size_t p = 0; p < last; ++p) {
                                     const bool ha = p < a.size(), hb = p < b.size();
                                     if (ha && hb) {
                                         if (a[p] != b[p]) return a[p] < b[p];
                                     } else if (ha != hb) {
                                         return ha; // a tuple without the position sorts after
                                     }
                                 }
                                 return false;
                             });
        }

        std::vector<int> idx(static_cast<size_t>(std::max(0, page)));
        for (size_t k = 3; k < idx.size(); ++k)
            idx[k] = static_cast<int>(k) - 2;
        bool valid = !idx.empty();
        for (size_t i = 0; i < idx.size(); ++i)
            valid = valid && idx[i] < Bound(i);
        while (valid) {
            if (std::none_of(brewlingsCollected.begin(), brewlingsCollected.end(),
                             [&](const std::vector<int>& t) { return EntryIdIsSame(t, idx); }))
                lockedBrewlings.push_back(idx);
            valid = IncrementIdxPos(idx);
        }
    }
    allBrewlings = brewlingsCollected;
    allBrewlings.insert(allBrewlings.end(), lockedBrewlings.begin(), lockedBrewlings.end());
    totalCount = static_cast<int>(allBrewlings.size());
    // A partly filled last row is a row too.
    rowCount = brewlingsPrRow > 0 ? (totalCount + brewlingsPrRow - 1) / brewlingsPrRow : 0;
    Init();
    SetElementPositions();
}

bool UI_Beastiary::IncrementIdxPos(std::vector<int>& idx) const {
    for (size_t i = 0; i < idx.size(); ++i) {
        idx[i] += 1;
        if (i >= 2) {
            const int v = idx[2];
            for (size_t k = 2; k < idx.size(); ++k) {
                idx[k] = std::max(v + static_cast<int>(k) - 2, idx[k]);
                if (idx[k] >= Bound(2)) return false;
            }
        }
        if (idx[i] < Bound(i)) return true;
        idx[i] = 0;
    }
    return false;
}

void UI_Beastiary::NextIdxPos(std::vector<int>& idx, int p) const {
    while (p >= 0 && p < static_cast<int>(idx.size())) {
        idx[static_cast<size_t>(p)] += 1;
        if (idx[static_cast<size_t>(p)] < Bound(static_cast<size_t>(p))) return;
        idx[static_cast<size_t>(p)] = 0;
        ++p;
    }
}

bool UI_Beastiary::EntryIdIsSame(const std::vector<int>& a, const std::vector<int>& b) {
    return a == b;
}

void UI_Beastiary::Init() {
    if (content) {
        const engine::Vector2 size = content->sizeDelta();
        content->SetSizeDelta({size.x, spacing * static_cast<float>(rowCount + 1) +
                                           elementSize.y * static_cast<float>(rowCount)});
    }
    if (isInit || !elementTemplate) return;
    isInit = true;
    auto templ = elementTemplate->gameObject();
    templ->SetActive(true);
    if (auto rt = elementTemplate->rt()) rt->SetSizeDelta(elementSize);
    for (int i = 0; i < brewlingsPrRow * 4; ++i)
        if (auto card = engine::Instantiate(elementTemplate, templ->transform()->parent())) elements.push_back(card);
    templ->SetActive(false);
}

int UI_Beastiary::ScrollRow() const {
    if (!content) return 0;
    return static_cast<int>((content->anchoredPosition().y - spacing) / (spacing + elementSize.y));
}

void UI_Beastiary::LateUpdate() {
    const float w = content ? content->rect().width : 0.0f;
    if (ScrollRow() != currentScrollIdx || w != laidOutWidth) SetElementPositions();
}

void UI_Beastiary::SetElementPositions() {
    const int r = ScrollRow();
    const int perRow = std::max(1, brewlingsPrRow);
    int d = r - currentScrollIdx;
    // The first time (-1 to the top row) every card is laid out afresh anyway.
    if (currentScrollIdx < 0) d = 0;
    for (; d > 0 && !elements.empty(); --d)
        for (int k = 0; k < perRow; ++k)
            std::rotate(elements.begin(), elements.begin() + 1, elements.end());
    for (; d < 0 && !elements.empty(); ++d)
        for (int k = 0; k < perRow; ++k)
            std::rotate(elements.rbegin(), elements.rbegin() + 1, elements.rend());
    currentScrollIdx = r;

    const float w = content ? content->rect().width : 0.0f;
    laidOutWidth = w;
    const float pitchX = elementSize.x + spacing, pitchY = elementSize.y + spacing;
    for (size_t i = 0; i < elements.size(); ++i) {
        auto& card = elements[i];
        if (!card) continue;
        const int row = static_cast<int>(i) / perRow;
        const int column = static_cast<int>(i) - row * perRow;
        const float x = w * 0.5f - pitchX * static_cast<float>(perRow - 1) * 0.5f + pitchX * static_cast<float>(column);
        const float y = -pitchY * static_cast<float>(r) - spacing - elementSize.y * 0.5f - pitchY * static_cast<float>(row);
        card->transform()->SetLocalPosition({x, y, 0});
        const int e = static_cast<int>(i) + perRow * r;
        if (e < 0 || e >= static_cast<int>(allBrewlings.size())) {
            // The cards past the last entry (or above the top) have nothing to show.
            card->gameObject()->SetActive(false);
            continue;
        }
        Entry entry = Entry::GetEntry(allBrewlings[static_cast<size_t>(e)]);
        entry.entryNum = e;
        card->Setup(entry);
    }
}

engine::Ref<PrizeBody> UI_Beastiary::GetPooledBody(const std::string& bodyName,
                                                   const engine::Ref<engine::Transform>& parent) {
    for (auto it = bodyPool.begin(); it != bodyPool.end(); ++it) {
        if (!*it || (*it)->gameObject()->name() != bodyName) continue;
        auto body = *it;
        bodyPool.erase(it);
        body->gameObject()->SetActive(true);
        body->transform()->SetParent(parent, false);
        return body;
    }
    PrizeBody* templ = MeshAssets::GetPrizeBody(bodyName);
    if (!templ) {
        engine::Log::Error("UI_Beastiary: no body template \"" + bodyName + "\"; the card has no miniature");
        return {};
    }
    return engine::Instantiate(engine::Ref<PrizeBody>(templ), parent);
}

void UI_Beastiary::PoolBody(const engine::Ref<PrizeBody>& body) {
    if (!body) return;
    bodyPool.push_back(body);
    body->transform()->SetParent(transform(), false);
    body->gameObject()->SetActive(false);
}

void UI_Beastiary::QueueHasShownAsNew(const std::vector<std::string>& ingredients) {
    bool differentOfSameLength = false;
    for (const auto& queued : queuedNewIngredients) {
        if (queued.size() != ingredients.size()) continue;
        if (queued == ingredients) {
            // Already queued while the popup is open (the card came round again).
            if (!differentOfSameLength)
                for (const auto& name : ingredients)
                    engine::Log::Error(name);
            return;
        }
        differentOfSameLength = true;
    }
    queuedNewIngredients.push_back(ingredients);
}

UI_Beastiary::Entry UI_Beastiary::Entry::GetEntry(const std::vector<int>& id) {
    Entry entry;
    const LevelAssets* assets = LevelAssets::Instance();
    const int groups = assets ? std::min(3, static_cast<int>(assets->ingredientGroups.size())) : 0;
    std::vector<IngredientPrizeContribution> contributions;
    for (size_t i = 0; i < id.size() && groups > 0; ++i) {
        int g = i == 0 ? 0 : (i == 1 && id.size() == 2 ? 2 : std::min(static_cast<int>(i), groups - 1));
        g = std::min(g, groups - 1);
        const auto& group = assets->ingredientGroups[static_cast<size_t>(g)];
        if (id[i] < 0 || id[i] >= static_cast<int>(group.ingredients.size())) continue;
        const std::string& name = group.ingredients[static_cast<size_t>(id[i])].name;
        entry.ingredients.push_back(name);
        engine::GameObject* go = LevelAssets::GetIngredient(name);
        if (auto ingredient = go ? go->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>())
            contributions.push_back(ingredient->prizeContribution);
    }
    entry.name = PlayerData::SavedBrewling::GetContributionName(contributions);
    entry.rarity = PlayerData::SavedBrewling::GetContributionRarity(contributions);
    return entry;
}

int UI_Beastiary::Entry::TotalEntryCount(const std::vector<int>& lengths) {
    int total = 1;
    for (size_t i = 0; i < lengths.size(); ++i)
        total *= lengths[i] + (i > 2 ? 3 - static_cast<int>(i) : 0);
    return total;
}
