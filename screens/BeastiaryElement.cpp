/*
 * Fills one card from a collection entry, and can do so again with another entry on the same card.
 * PrepBrewling resolves the ingredients, sets the icons, picks the body for the species' tier,
 * then keeps the current miniature or swaps it through the screen's pool. Original materials are
 * copied when a miniature arrives and put back before it is repainted or released. renderers and
 * startingMaterials run in parallel by index and are filled and cleared together.
 */
#include "screens/BeastiaryElement.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/serial/Assets.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/Extensions.h"
#include "framework/PlayerData.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"

BREW_REGISTER_COMPONENT(BeastiaryElement)

void BeastiaryElement::VisitFields(engine::FieldVisitor& v) {
    v("img", img);
    v("ingredients", ingredients);
    v("newTag", newTag);
    v("brewlingName", brewlingName);
}

engine::Ref<engine::RectTransform> BeastiaryElement::rt() {
    if (!_rt) _rt = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(transform().Get()));
    return _rt;
}

void BeastiaryElement::Awake() {
    Init();
}

void BeastiaryElement::OnEnable() {
    Init();
}

// Runs from both Awake and OnEnable, so each lookup fills only an empty reference.
void BeastiaryElement::Init() {
    if (!img) img = GetComponent<engine::Image>();
    rt();
    if (!beastiary) beastiary = GetComponentInParent<UI_Beastiary>();
    isinit = true;
}

void BeastiaryElement::Setup(const UI_Beastiary::Entry& entry) {
    PrepBrewling(entry);
}

void BeastiaryElement::ReleaseBrewling() {
    // Materials go back before the body reaches the pool, so its next user does not get it black
    // or with card shaders. Clearing both lists below makes PrepBrewling record the next body
    // afresh.
    ResetMaterials();
    if (beastiary) {
        beastiary->PoolBody(brewling);
    } else if (brewling) {
        brewling->gameObject()->SetActive(false);
    }
    brewling.Reset();
    renderers.clear();
    startingMaterials.clear();
}

void BeastiaryElement::PrepBrewling(const UI_Beastiary::Entry& entry) {
    using Type = IngredientPrizeContribution::ContributionType;
    if (newTag) newTag->SetActive(false);
    gameObject()->SetActive(true);

    std::vector<IngredientPrizeContribution> contributions;
    std::vector<IngredientBase*> found;
    for (const auto& name : entry.ingredients) {
        engine::GameObject* go = LevelAssets::GetIngredient(name);
        IngredientBase* ingredient = go ? go->GetComponent<IngredientBase>().Get() : nullptr;
        // A missing ingredient still takes a slot, so found[i] matches entry.ingredients[i];
        // contributions leaves it out, so its indexes can differ.
        found.push_back(ingredient);
        if (ingredient) contributions.push_back(ingredient->prizeContribution);
    }
    const IngredientPrizeContribution* body = nullptr;
    for (const auto& c : contributions)
        if (c.contributionType == Type::Body) {
            // The first body wins. The pointer refers into contributions, so that vector must not
            // grow after this.
            body = &c;
            break;
        }

    // All icons are hidden first, so a card reused for a shorter recipe shows no leftovers;
    // ingredients beyond the number of slots are not shown.
    for (const auto& image : ingredients)
        if (image) image->gameObject()->SetActive(false);
    for (size_t i = 0; i < entry.ingredients.size() && i < ingredients.size(); ++i) {
        const auto& image = ingredients[i];
        if (!image) continue;
        image->gameObject()->SetActive(true);
        // A copy of its own, so greying one icon greys no other.
        image->material = image->material ? std::make_shared<engine::Material>(*image->material)
                                          : std::make_shared<engine::Material>("UI/Default");
        image->sprite = found[i] ? found[i]->icon : nullptr;
        const bool unlocked = beastiary && std::find(beastiary->unlockedIngredients.begin(),
                                                     beastiary->unlockedIngredients.end(),
                                                     entry.ingredients[i]) != beastiary->unlockedIngredients.end();
        image->material->SetFloat("_Greyscale", unlocked ? 0.0f : 1.0f);
    }

    const auto combination = PlayerData::GetUnlockedBrewlingCombination(
        beastiary ? beastiary->combinations : PlayerData::GetUnlockedBrewlingCombinations(), entry.ingredients);
    const bool collected = combination.has_value();
    const int tier = collected ? combination->tier : 0;
    std::string bodyName = body ? body->bodyId.name : std::string();
    // Tier 0 and uncollected species use the plain name; tier 1 adds "_Level2" and tier 2 adds
    // "_Level3".
    if (tier > 0) bodyName += "_Level" + std::to_string(tier + 1);

    // The object's name tells whether the miniature can stay, which is why a newly fetched body is
    // renamed below. With no body among the ingredients the wanted name is empty, so an old
    // miniature goes before the early return.
    if (brewling && brewling->gameObject()->name() != bodyName) ReleaseBrewling();
    if (!body || !body->bodyId.value()) {
        engine::Log::Error("BeastiaryElement: " +
                           (body ? "no body template \"" + body->bodyId.name + "\""
                                 : std::string("no body among the ingredients")) +
                           "; the card shows no miniature");
        return;
    }
    if (!brewling) {
        brewling = beastiary ? beastiary->GetPooledBody(bodyName, transform()) : engine::Ref<PrizeBody>();
        if (!brewling) return;
        brewling->gameObject()->SetName(bodyName);
        // Drawn first among the card's children, so the icons, name and tag stay on top of it.
        brewling->transform()->SetSiblingIndex(0);
        const int layer = engine::LayerMask::NameToLayer("Beastiary");
        if (layer >= 0) {
            brewling->gameObject()->SetLayer(layer);
            TransformExtensions::ActionOnChildren(
                *brewling->transform(), [layer](engine::Transform& t) { t.gameObject()->SetLayer(layer); }, true);
        }
        // Recorded before any repainting, so the copies hold the original look. An empty renderer
        // still gets an empty list to keep the indexes aligned.
        if (renderers.empty()) {
            renderers = GetComponentsInChildren<engine::Renderer>(true);
            for (const auto& r : renderers)
                startingMaterials.push_back(r ? GetCopy(r->sharedMaterials())
                                              : std::vector<std::shared_ptr<engine::Material>>{});
        }
    } else {
        // A kept miniature may still be black or wear card shaders. Without this reset,
        // SetShadersOnMats would add its suffix twice and look for a name ending in
        // "_Beastiary_Beastiary".
        ResetMaterials();
    }

    if (collected) {
        // The species is seen as each order its saved Brewlings were brewed in, so no tag asks for it again.
        bool isNew = false;
        for (const auto& order : beastiary ? beastiary->OrdersBrewed(entry.ingredients)
                                           : std::vector<std::vector<std::string>>{entry.ingredients})
            if (PlayerData::ShouldShowAsNewInBeastiary(order)) {
                // The loop does not stop here: each unseen order has to be queued, not just the
                // first.
                isNew = true;
                if (beastiary) beastiary->QueueHasShownAsNew(order);
            }
        if (isNew && newTag) newTag->SetActive(true);
        SetShadersOnMats();
    } else {
        SetBlack();
    }
    brewling->Dress(contributions);
    if (brewlingName) brewlingName->SetText(collected ? entry.name : "???");

    auto t = brewling->transform();
    t->SetLocalScale(engine::Vector3(MiniatureScale(tier)));
    t->SetLocalPosition({0, -250, 0});
    t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (brewling->anim) brewling->anim->Play("Idle", 0, 1.0f);
    for (const auto& r : renderers)
        if (r) r->SetShadowCastingMode(engine::ShadowCastingMode::Off);
}

std::vector<std::shared_ptr<engine::Material>>
BeastiaryElement::GetCopy(const std::vector<std::shared_ptr<engine::Material>>& materials) {
    std::vector<std::shared_ptr<engine::Material>> out;
    out.reserve(materials.size());
    // Null entries stay in place, so material slots keep their positions.
    for (const auto& m : materials)
        out.push_back(m ? std::make_shared<engine::Material>(*m) : nullptr);
    return out;
}

void BeastiaryElement::SetBlack() {
    auto* meshes = MeshAssets::Instance();
    engine::Material* black = meshes ? meshes->beastiaryBlack.Get() : nullptr;
    // The catalogue gives a raw pointer, but renderers take shared ones, so the owning pointer is
    // fetched.
    auto shared = black ? std::dynamic_pointer_cast<engine::Material>(engine::Assets::Shared(black)) : nullptr;
    if (!shared) engine::Log::Error("BeastiaryElement: the mesh catalogue names no black material");
    SetAllMaterials(shared);
}

// The list has one entry, so a renderer with several materials loses the others until
// ResetMaterials restores them.
void BeastiaryElement::SetAllMaterials(const std::shared_ptr<engine::Material>& material) {
    for (const auto& r : renderers)
        if (r) r->SetSharedMaterials({material});
}

void BeastiaryElement::SetShadersOnMats() {
    engine::Log::Info("Shaders on " + (brewling ? brewling->gameObject()->name() : std::string()));
    for (const auto& r : renderers) {
        if (!r) continue;
        // Works on copies, so the shader change does not reach other objects using the same
        // materials. A material without a "_Beastiary" variant keeps its shader and is logged.
        auto copies = GetCopy(r->sharedMaterials());
        for (const auto& m : copies) {
            if (!m || !m->shader()) continue;
            const std::string wanted = m->shader()->name() + "_Beastiary";
            if (engine::Shader* shader = engine::Shader::Find(wanted)) {
                m->SetShader(shader);
                m->SetFloat("_Stencil", 99);
            } else {
                engine::Log::Error("No shader found: " + wanted);
            }
        }
        r->SetMaterials(copies);
    }
}

// Hands out fresh copies, so later changes to the worn materials do not reach startingMaterials
// and it can serve again.
void BeastiaryElement::ResetMaterials() {
    for (size_t i = 0; i < renderers.size() && i < startingMaterials.size(); ++i)
        if (renderers[i]) renderers[i]->SetMaterials(GetCopy(startingMaterials[i]));
}
