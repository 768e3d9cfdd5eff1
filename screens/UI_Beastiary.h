#pragma once
// The collection popup: one page per number of ingredients, the species the
// player has brewed first, then the ones still to find as black "???"
// silhouettes. Only four rows of cards exist; they are recycled as the list
// scrolls. A species seen as new is remembered when the popup closes.
//
// A species is named by its ingredients' species numbers: a number counts
// through the body group, then the colour group, then the feature group, so a
// brewed set files into its card whatever mix of groups it holds.
#include <map>
#include <string>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/PlayerData.h"
#include "level/IngredientPrizeContribution.h"
#include "screens/UI_ElementBase.h"

class BeastiaryElement;
class PrizeBody;

class UI_Beastiary : public UI_Popup {
public:
    // What one card shows.
    struct Entry {
        int entryNum = -1;
        // One ingredient name per species number.
        std::vector<std::string> ingredients;
        std::string name;
        BrewlingRarity rarity = BrewlingRarity::Common;

        // The card of a species; a number naming no ingredient is left out.
        static Entry GetEntry(const std::vector<int>& id);
        // For list lengths: the product of length i over the positions, plus 3 - i above position 2.
        static int TotalEntryCount(const std::vector<int>& lengths);
    };

    std::vector<engine::Ref<PrizeBody>> bodyPool;
    std::vector<int> groupCounts;
    int totalCount = 0;
    engine::Ref<engine::RectTransform> content;
    engine::Vector2 elementSize{300, 300};
    float spacing = 50;
    int brewlingsPrRow = 3;
    int rowCount = 0;
    engine::Ref<BeastiaryElement> elementTemplate;
    std::vector<engine::Ref<BeastiaryElement>> elements;
    int currentScrollIdx = -1;
    std::vector<std::string> unlockedIngredients;
    std::vector<std::vector<int>> brewlingsCollected;
    std::vector<std::vector<int>> lockedBrewlings;
    std::vector<std::vector<int>> allBrewlings;
    engine::Ref<engine::ScrollRect> scroll;
    bool isInit = false;
    std::vector<std::vector<std::string>> queuedNewIngredients;
    bool didQuit = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;

    void ClickedSetPage(int page);
    void SetupPage(int ingredientCount);
    engine::Ref<PrizeBody> GetPooledBody(const std::string& bodyName, const engine::Ref<engine::Transform>& parent);
    void PoolBody(const engine::Ref<PrizeBody>& body);
    void QueueHasShownAsNew(const std::vector<std::string>& ingredients);
    bool IncrementIdxPos(std::vector<int>& idx) const;
    void NextIdxPos(std::vector<int>& idx, int p) const;
    static bool EntryIdIsSame(const std::vector<int>& a, const std::vector<int>& b);
    // The species of a brewed set, or empty (logged) when an ingredient is in no species group.
    static std::vector<int> SpeciesOf(const std::vector<std::string>& ingredients);
    // The card's ingredient list and each other order a saved Brewling of that species was brewed in.
    std::vector<std::vector<std::string>> OrdersBrewed(const std::vector<std::string>& ingredients) const;
    // The brewed combinations as this page read them.
    PlayerData::UnlockedBrewlingCombinations combinations;
    // The same ingredients, in whatever order.
    static bool SameSpecies(std::vector<int> a, std::vector<int> b);
    // The page a set of that many ingredients opens: 2 for one or two, 5 for five and more.
    static int PageOf(int ingredientCount);
    // Whether a page lists sets of that many ingredients.
    static bool PageHolds(int page, int ingredientCount);
    void Init();
    void SetElementPositions();

    // The row the scroll view shows at its top.
    int ScrollRow() const;

private:
    // The count that bounds tuple position i.
    int Bound(size_t i) const;
    // The content width the cards were laid out for: the first layout pass can come after the opening.
    float laidOutWidth = -1;
    void RecordShownAsNew();
    // The saved Brewlings' ingredient orders by their sorted set, for this page.
    std::map<std::vector<std::string>, std::vector<std::vector<std::string>>> brewedOrders;
};
