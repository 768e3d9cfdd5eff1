/*
 * Turns saved brews into pages of species and shows them through a small set of reused cards.
 * SetupPage builds the list as vectors of species numbers, the collected ones first and then index
 * tuples that match none of them. SetElementPositions maps the top row of the scroll view to
 * entries of that list and hands them to the cards; LateUpdate repeats this when the row or the
 * content width changes. PoolBody and GetPooledBody let miniatures be reused by name. Species
 * queued as new stay in memory until the popup is disabled or the application quits, and are then
 * written to PlayerData.
 */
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
    // A fresh brew overrides the remembered page: a count of 4 opens page 4. The count is then set
    // to 0, so the next opening returns to the page last watched.
    if (PlayerData::LastBrewlingCreatedIngredientCount() > 0) {
        PlayerData::SetLastWatchedBeastiaryPage(PageOf(PlayerData::LastBrewlingCreatedIngredientCount()));
        PlayerData::SetLastBrewlingCreatedIngredientCount(0);
    }
    // A stored page of zero or less falls back to page 3.
    if (PlayerData::LastWatchedBeastiaryPage() <= 0) PlayerData::SetLastWatchedBeastiaryPage(3);
    SetupPage(PlayerData::LastWatchedBeastiaryPage());
    if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>()) tutorial->HideTutorials();
    if (auto gm = GameManager::Instance(); gm && gm->beastiaryCam) gm->beastiaryCam->SetEnabled(true);
}

// Adds the saved brews still flagged as new to the queue, then records the whole queue. Lists are
// compared in their exact order, so the same ingredients brewed in two orders are recorded as two
// lists.
void UI_Beastiary::RecordShownAsNew() {
    // The book was open: the main panel's and the garden's tags have done their work, whichever
    // pages the new species fill. A card on a page left unvisited shows its own tag until the book
    // closes, as the cards that came into view do.
    for (const auto& brewling : PlayerData::GetSavedBrewlings().brewlings)
        if (PlayerData::ShouldShowAsNewInBeastiary(brewling.ingredients) &&
            std::find(queuedNewIngredients.begin(), queuedNewIngredients.end(), brewling.ingredients) ==
                queuedNewIngredients.end())
            queuedNewIngredients.push_back(brewling.ingredients);
    for (const auto& names : queuedNewIngredients)
        PlayerData::ShowAsNewInBeastiary(names);
    // Emptied only after the writing, so that the next opening starts with no leftovers.
    queuedNewIngredients.clear();
}

void UI_Beastiary::OnDisable() {
    UI_Popup::OnDisable();
    RecordShownAsNew();
    // When the disable follows a quit, the other panels and the camera are left alone; the
    // recording above has run by then.
    if (didQuit) return;
    // Both tags are refreshed after the recording, so neither shows a species just seen.
    if (auto main = CanvasController::GetPanel<UI_Main>()) main->ToggleBeastiaryNewTag();
    // The garden's tag is refreshed only while that panel is showing, unlike the main panel's.
    if (auto garden = CanvasController::GetPanel<UI_Garden>(); garden && garden->gameObject()->activeInHierarchy())
        garden->ToggleBeastiaryNewTag();
    if (auto gm = GameManager::Instance(); gm && gm->beastiaryCam) gm->beastiaryCam->SetEnabled(false);
}

// Records at once instead of relying on a later OnDisable, and sets the flag that cuts OnDisable
// short.
void UI_Beastiary::OnApplicationQuit() {
    didQuit = true;
    RecordShownAsNew();
}

void UI_Beastiary::ClickedSetPage(int page) {
    SetupPage(page);
}

// Positions past the end share the last count. With counts {4, 5, 6}, Bound(4) is 6, because each
// position from the third on is a feature. With no counts the bound is 0, which admits no index.
int UI_Beastiary::Bound(size_t i) const {
    if (groupCounts.empty()) return 0;
    return groupCounts[std::min(i, groupCounts.size() - 1)];
}

namespace {
// The species groups: body, colour and feature. A further group (the merge level's Brewlings) names no species part.
constexpr size_t speciesGroups = 3;

// Null for a group beyond the three species groups or absent from the catalogue, so callers test
// the result instead of the index.
const LevelAssets::IngredientGroup* SpeciesGroup(const LevelAssets& assets, size_t g) {
    return g < speciesGroups && g < assets.ingredientGroups.size() ? &assets.ingredientGroups[g] : nullptr;
}

// The first species number of group g: the ingredients of the groups before it.
int GroupOffset(const LevelAssets& assets, size_t g) {
    // Groups of 4, 5 and 6 ingredients start at 0, 4 and 9. Resizing a group therefore shifts the
    // numbers of the groups after it.
    int offset = 0;
    for (size_t k = 0; k < g; ++k)
        if (const auto* group = SpeciesGroup(assets, k)) offset += static_cast<int>(group->ingredients.size());
    return offset;
}
} // namespace

int UI_Beastiary::PageOf(int ingredientCount) {
    return std::clamp(ingredientCount, 2, 5);
}

bool UI_Beastiary::PageHolds(int page, int ingredientCount) {
    // Two-ingredient sets show on page 3 too, among the body, colour and feature sets.
    return PageOf(ingredientCount) == page || (page == 3 && ingredientCount == 2);
}

// Looks each name up group by group and takes the first match. With groups of 4, 5 and 6, a brew
// of the second feature and then the third body files 10 under features and 2 under bodies, giving
// {2, 10}. A repeated ingredient keeps its repeated number. Without a catalogue the result is
// empty too, but nothing is logged.
std::vector<int> UI_Beastiary::SpeciesOf(const std::vector<std::string>& ingredients) {
    const LevelAssets* assets = LevelAssets::Instance();
    if (!assets) return {};
    // Bodies, then colours, then features, each group in the order brewed (the species' name reads its
    // first colour and first feature).
    std::vector<int> byGroup[speciesGroups];
    for (const auto& name : ingredients) {
        bool found = false;
        for (size_t g = 0; g < speciesGroups && !found; ++g)
            if (const auto* group = SpeciesGroup(*assets, g))
                for (size_t at = 0; at < group->ingredients.size() && !found; ++at)
                    if (group->ingredients[at].name == name) {
                        byGroup[g].push_back(GroupOffset(*assets, g) + static_cast<int>(at));
                        found = true;
                    }
        if (!found) {
            engine::Log::Error("UI_Beastiary: a brewed set names \"" + name +
                               "\", which no ingredient group holds; it is left out");
            // One unknown name discards the whole set; a shortened id would file the brew under
            // another species.
            return {};
        }
    }
    std::vector<int> id;
    for (const auto& numbers : byGroup)
        id.insert(id.end(), numbers.begin(), numbers.end());
    return id;
}

namespace {
// Takes a copy, so the caller keeps the brewed order. The sorted list is the key of brewedOrders,
// where all orders of one set must meet.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// The given list comes first, even when no saved brew matches, and the other orders follow without
// duplicates. The answer depends on brewedOrders, which holds only the sets of the page that
// SetupPage read last.
std::vector<std::vector<std::string>> UI_Beastiary::OrdersBrewed(const std::vector<std::string>& ingredients) const {
    std::vector<std::vector<std::string>> orders{ingredients};
    if (auto it = brewedOrders.find(Sorted(ingredients)); it != brewedOrders.end())
        for (const auto& order : it->second)
            if (std::find(orders.begin(), orders.end(), order) == orders.end()) orders.push_back(order);
    return orders;
}

// Both ids are copies, so sorting them leaves the caller's order intact. {2, 10} equals {10, 2},
// but {2, 2, 10} does not, since repeats count.
bool UI_Beastiary::SameSpecies(std::vector<int> a, std::vector<int> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return EntryIdIsSame(a, b);
}

// Rebuilds the page from scratch: reset the scroll, collect the brewed species, sort them, add the
// locked ones, then lay out the cards. The order matters, because the locked tuples are checked
// against the collected ones and the layout reads the finished list.
void UI_Beastiary::SetupPage(int ingredientCount) {
    const int page = PageOf(ingredientCount);
    if (auto select = transform()->Find("PageSelect"))
        if (auto pageButton = select->Find(std::to_string(page)))
            engine::EventSystem::SetSelectedGameObject(pageButton->gameObject());
    PlayerData::SetLastWatchedBeastiaryPage(page);
    // Stopped before the jump to the top, so that leftover scrolling does not carry the new page
    // away.
    if (scroll) scroll->StopMovement();
    if (content) content->SetAnchoredPosition({content->anchoredPosition().x, 0});

    // Cleared ahead of the catalogue check, so a failed check leaves an empty page and not the
    // species of the previous one.
    brewlingsCollected.clear();
    lockedBrewlings.clear();
    unlockedIngredients.clear();
    groupCounts.clear();
    const LevelAssets* assets = LevelAssets::Instance();
    const size_t groups = assets ? assets->ingredientGroups.size() : 0;
    if (groups < speciesGroups) {
        engine::Log::Error("UI_Beastiary: the catalogue has " + std::to_string(groups) +
                           " ingredient groups, not body, colour and feature; the page stays empty");
    } else {
        for (size_t g = 0; g < speciesGroups; ++g)
            groupCounts.push_back(static_cast<int>(assets->ingredientGroups[g].ingredients.size()));
        // Page 2 pairs a body with a feature, so the colour count drops out: {4, 5, 6} becomes {4,
        // 6}, and Bound(1) now limits the feature.
        if (page <= 2) groupCounts = {groupCounts[0], groupCounts[2]};
        for (const auto& name : LevelAssets::ingredientNames())
            if (PlayerData::IsIngredientUnlocked(name)) unlockedIngredients.push_back(name);

        // Read once a page: each card asks them, and a big collection makes them long.
        combinations = PlayerData::GetUnlockedBrewlingCombinations();
        brewedOrders.clear();
        for (const auto& brewling : PlayerData::GetSavedBrewlings().brewlings)
            if (PageHolds(page, static_cast<int>(brewling.ingredients.size()))) {
                // Brews of the same ingredients share one key, under which each distinct order is
                // kept once for OrdersBrewed.
                auto& orders = brewedOrders[Sorted(brewling.ingredients)];
                if (std::find(orders.begin(), orders.end(), brewling.ingredients) == orders.end())
                    orders.push_back(brewling.ingredients);
            }
        // Collected: each brewed set is filed by the groups its own ingredients come from.
        for (const auto& combination : combinations.combinations) {
            if (!PageHolds(page, static_cast<int>(combination.values.size()))) continue;
            const std::vector<int> id = SpeciesOf(combination.values);
            if (id.empty()) continue;
            // One card per species: a later combination that differs only in order is dropped, and
            // the card keeps the numbers of the first.
            if (std::none_of(brewlingsCollected.begin(), brewlingsCollected.end(),
                             [&](const std::vector<int>& t) { return SameSpecies(t, id); }))
                brewlingsCollected.push_back(id);
        }
        if (!brewlingsCollected.empty()) {
            // Read before the sort, which may move another tuple to the front. Only this many
            // positions are compared, and the stable sort leaves ties in the order found. When it
            // is 3, {1, 4, 9} comes before {1, 4}, which has no third position.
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

        // Locked: per position an index within its group (body, colour, then features; body and
        // feature on page 2), filed by the same species numbers as the collected sets.
        std::vector<int> idx(static_cast<size_t>(page));
        // The first three positions start at 0 and later features one higher each, so page 5
        // starts at {0, 0, 0, 1, 2} and no feature is repeated within a tuple.
        for (size_t k = 3; k < idx.size(); ++k)
            idx[k] = static_cast<int>(k) - 2;
        std::vector<int> offsets;
        // Turns group indices into species numbers. With groups of 4, 5 and 6, page 4 gets offsets
        // {0, 4, 9, 9}, while page 2 gets {0, 9} because its second position is a feature.
        for (size_t i = 0; i < idx.size(); ++i)
            offsets.push_back(GroupOffset(*assets, i == 0 ? 0 : (page <= 2 || i >= 2 ? 2 : 1)));
        bool valid = !idx.empty();
        // The starting tuple itself may not fit: page 5 needs at least three features, since its
        // last index starts at 2. An empty group also ends here, before a number outside its group
        // can be formed.
        for (size_t i = 0; i < idx.size(); ++i)
            valid = valid && idx[i] < Bound(i);
        while (valid) {
            std::vector<int> id(idx.size());
            for (size_t i = 0; i < idx.size(); ++i)
                id[i] = offsets[i] + idx[i];
            // A species already collected must not appear a second time as locked.
            if (std::none_of(brewlingsCollected.begin(), brewlingsCollected.end(),
                             [&](const std::vector<int>& t) { return SameSpecies(t, id); }))
                lockedBrewlings.push_back(id);
            valid = IncrementIdxPos(idx);
        }
    }
    // Collected species fill the front of the list, so an index below brewlingsCollected.size() is
    // a brewed one.
    allBrewlings = brewlingsCollected;
    allBrewlings.insert(allBrewlings.end(), lockedBrewlings.begin(), lockedBrewlings.end());
    totalCount = static_cast<int>(allBrewlings.size());
    // A partly filled last row is a row too.
    rowCount = brewlingsPrRow > 0 ? (totalCount + brewlingsPrRow - 1) / brewlingsPrRow : 0;
    // Init goes first: it sizes the content from rowCount and, on the first call, creates the
    // cards that are then placed.
    Init();
    SetElementPositions();
}

// Counts like an odometer whose first position turns fastest. With bounds 4, 5 and 6, {3, 4, 0}
// wraps the body and the colour to 0 and becomes {0, 0, 1}. A false result ends the listing and
// can leave idx partly changed, so the tuple must not be used after it.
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

// Compares position by position, so order counts; SameSpecies sorts both ids before calling it.
bool UI_Beastiary::EntryIdIsSame(const std::vector<int>& a, const std::vector<int>& b) {
    return a == b;
}

void UI_Beastiary::Init() {
    if (content) {
        const engine::Vector2 size = content->sizeDelta();
        // One gap above each row and one below the last: three rows of height 300 with spacing 50
        // need 4 * 50 + 3 * 300 = 1100.
        content->SetSizeDelta({size.x, spacing * static_cast<float>(rowCount + 1) +
                                           elementSize.y * static_cast<float>(rowCount)});
    }
    // The height above follows every page, but the cards are made once. Without a template isInit
    // stays false, so a later page tries again.
    if (isInit || !elementTemplate) return;
    isInit = true;
    auto templ = elementTemplate->gameObject();
    // The template is activated and sized before it is copied, and switched off afterwards so that
    // it does not show as a card itself.
    templ->SetActive(true);
    if (auto rt = elementTemplate->rt()) rt->SetSizeDelta(elementSize);
    for (int i = 0; i < brewlingsPrRow * 4; ++i)
        if (auto card = engine::Instantiate(elementTemplate, templ->transform()->parent())) elements.push_back(card);
    templ->SetActive(false);
}

int UI_Beastiary::ScrollRow() const {
    if (!content) return 0;
    // The cast cuts toward zero, which keeps the resting position in row 0. With spacing 50 and
    // height 300, an offset of 0 gives -50 / 350, hence 0; row 1 starts at 400 and row 2 at 750.
    // Pulled 300 or more above the top, the result is negative.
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
    // Scrolling down a row moves the first row of cards to the end, and scrolling up does the
    // reverse. With three cards per row, a step from row 0 to row 1 puts the card at index 3 at
    // index 0, where it shows entry 3 as before.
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
        // Centres the row in the width: three columns with a pitch of 350 in a width of 1200 land
        // at 250, 600 and 950.
        const float x = w * 0.5f - pitchX * static_cast<float>(perRow - 1) * 0.5f + pitchX * static_cast<float>(column);
        // The scroll row and the card's own row add up, so an entry keeps its place whichever card
        // shows it. With the default sizes row 0 is centred at -200 and row 1 at -550.
        const float y = -pitchY * static_cast<float>(r) - spacing - elementSize.y * 0.5f - pitchY * static_cast<float>(row);
        card->transform()->SetLocalPosition({x, y, 0});
        // With three per row and row 2 on top, the card at index 4 shows entry 10.
        const int e = static_cast<int>(i) + perRow * r;
        if (e < 0 || e >= static_cast<int>(allBrewlings.size())) {
            // The cards past the last entry (or above the top) have nothing to show.
            card->gameObject()->SetActive(false);
            continue;
        }
        Entry entry = Entry::GetEntry(allBrewlings[static_cast<size_t>(e)]);
        // GetEntry sees only the species numbers, so the position in the list is added here.
        entry.entryNum = e;
        card->Setup(entry);
    }
}

// Prefers a spare whose object name equals bodyName and instantiates the template only when there
// is none. The caller must accept an empty Ref, returned when no template has that name.
engine::Ref<PrizeBody> UI_Beastiary::GetPooledBody(const std::string& bodyName,
                                                   const engine::Ref<engine::Transform>& parent) {
    for (auto it = bodyPool.begin(); it != bodyPool.end(); ++it) {
        // The Ref is tested before its name is read, because a spare may have been destroyed while
        // it waited.
        if (!*it || (*it)->gameObject()->name() != bodyName) continue;
        // Copied out first, since erase removes the element that the iterator points to.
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
    // Spares for one screen of cards at most: scrolling a long collection past bodies of every kind
    // would otherwise keep one of each kind for every card.
    const size_t bound = std::max<size_t>(1, elements.size());
    // Makes room before adding, with the oldest spare going first: with 12 cards, a thirteenth
    // spare destroys the one that has waited longest.
    while (bodyPool.size() >= bound) {
        if (bodyPool.front()) engine::Destroy(bodyPool.front()->gameObject());
        bodyPool.erase(bodyPool.begin());
    }
    bodyPool.push_back(body);
    // Moved under the popup, so that the spare no longer hangs on the card that gave it up.
    body->transform()->SetParent(transform(), false);
    body->gameObject()->SetActive(false);
}

// Keeps each list in the queue once, compared in exact order. Nothing is saved here;
// RecordShownAsNew does that on closing.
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

// Reverses SpeciesOf by subtracting each group's offset until the rest falls inside the group.
// With groups of 4, 5 and 6, number 10 is too high for the bodies, leaves 6 for the colours, also
// too high, and leaves 1 for the features: the second one.
UI_Beastiary::Entry UI_Beastiary::Entry::GetEntry(const std::vector<int>& id) {
    Entry entry;
    const LevelAssets* assets = LevelAssets::Instance();
    std::vector<IngredientPrizeContribution> contributions;
    for (size_t i = 0; i < id.size() && assets; ++i) {
        std::string name;
        for (size_t g = 0; g < speciesGroups && name.empty(); ++g) {
            const auto* group = SpeciesGroup(*assets, g);
            const int at = id[i] - GroupOffset(*assets, g);
            if (group && at >= 0 && at < static_cast<int>(group->ingredients.size()))
                name = group->ingredients[static_cast<size_t>(at)].name;
        }
        if (name.empty()) continue;
        entry.ingredients.push_back(name);
        engine::GameObject* go = LevelAssets::GetIngredient(name);
        // A missing object or component costs only the contribution; the name is already in the
        // entry.
        if (auto ingredient = go ? go->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>())
            contributions.push_back(ingredient->prizeContribution);
    }
    // Contributions are passed in the order of the id, which for SpeciesOf means body, colour,
    // then feature.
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
