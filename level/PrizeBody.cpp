/*
 * Tints and decorates a Brewling from its ingredient contributions. Dress splits a mixed list into
 * colours and features, tints first and then shows the matching feature objects. Both forms of
 * SetColor reduce their input to four optional channel colours, and WriteChannels puts these on
 * the renderers' materials, skipping the empty ones. AddFeature switches objects already listed on
 * the body on and off instead of creating them, and notes in location the places it has filled.
 */
#include "level/PrizeBody.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "level/PrizeFeature.h"

BREW_REGISTER_COMPONENT(PrizeBody)

namespace {
// Colour i of a palette, or nothing when the palette is missing (reported
// where it was looked up) or too short (logged).
std::optional<engine::Color> PaletteColor(const MeshAssets::PrizeColorList* palette, const std::string& name,
                                          size_t i) {
    if (!palette) return std::nullopt;
    if (i >= palette->colors.size()) {
        engine::Log::Error("PrizeBody.SetColor: palette \"" + name + "\" has no colour " + std::to_string(i) +
                           "; that channel keeps its colour");
        return std::nullopt;
    }
    return palette->colors[i].color;
}
} // namespace

void PrizeBody::VisitFields(engine::FieldVisitor& v) {
    v("mallet", mallet);
    v("anim", anim);
    v("manualIcon", manualIcon);
    v("manualIconMask", manualIconMask);
    v("baseTail", baseTail);
    v("smr", smr);
    v("featureLocations", featureLocations);
    v("features", features);
    v("location", location);
}

// The animator may sit on an inactive child, hence the true; the result replaces whatever
// VisitFields read into anim.
void PrizeBody::Awake() {
    anim = gameObject()->GetComponentInChildren<engine::Animator>(true);
}

// Mixes up to three palettes in list order, the first supplying the most channels. Palette A alone
// gives A0, A1, A2, A3; with B the channels are A0, A1, B0, A3; with C as well, A0, A1, B0, C0.
// Further colour contributions are ignored, and a repeated one takes a slot like any other.
void PrizeBody::SetColor(const std::vector<IngredientPrizeContribution>& ipc) {
    std::vector<const PrizeColorId*> ids;
    for (const auto& c : ipc)
        if (c.contributionType == IngredientPrizeContribution::ContributionType::Color && ids.size() < 3)
            ids.push_back(&c.colorId);
    if (ids.empty()) {
        engine::Log::Error("PrizeBody.SetColor: no colour contribution; the body keeps its colours");
        return;
    }
    std::vector<const MeshAssets::PrizeColorList*> palettes;
    for (const auto* id : ids) {
        // A missing palette is kept as null so that palettes and ids stay aligned by index; its
        // channels come out empty and the others are still tinted.
        palettes.push_back(id->value());
        if (!palettes.back())
            engine::Log::Error("PrizeBody.SetColor: no palette \"" + id->name +
                               "\"; its channels keep their colour");
    }
    auto color = [&](size_t palette, size_t i) {
        return PaletteColor(palettes[palette], ids[palette]->name, i);
    };

    const size_t n = ids.size();
    const std::optional<engine::Color> channels[4] = {
        color(0, 0),
        color(0, 1),
        n >= 2 ? color(1, 0) : color(0, 2),
        n >= 3 ? color(2, 0) : color(0, 3),
    };
    WriteChannels(channels);
}

void PrizeBody::SetColor(const MeshAssets::PrizeColorList& ipc) {
    const std::optional<engine::Color> channels[4] = {
        PaletteColor(&ipc, ipc.colorName, 0), PaletteColor(&ipc, ipc.colorName, 1),
        PaletteColor(&ipc, ipc.colorName, 2), PaletteColor(&ipc, ipc.colorName, 3)};
    WriteChannels(channels);
}

void PrizeBody::WriteChannels(const std::optional<engine::Color> (&channels)[4]) {
    // The renderers' own material copies, so tinting one Brewling never tints another.
    for (const auto& renderer : smr) {
        if (!renderer) continue;
        for (const auto& material : renderer->materials()) {
            if (!material) continue;
            for (int c = 0; c < 4; ++c)
                if (channels[c]) material->SetColor(kChannels[c], *channels[c]);
        }
    }
}

// List order is kept, and it matters: the first colours and the first match for each place win.
std::vector<IngredientPrizeContribution>
PrizeBody::OfType(const std::vector<IngredientPrizeContribution>& contributions,
                  IngredientPrizeContribution::ContributionType type) {
    std::vector<IngredientPrizeContribution> out;
    for (const auto& c : contributions)
        if (c.contributionType == type) out.push_back(c);
    return out;
}

void PrizeBody::Dress(const std::vector<IngredientPrizeContribution>& contributions) {
    using Type = IngredientPrizeContribution::ContributionType;
    Dress(OfType(contributions, Type::Color), OfType(contributions, Type::Feature));
}

void PrizeBody::Dress(const std::vector<IngredientPrizeContribution>& colors,
                      const std::vector<IngredientPrizeContribution>& features) {
    // The default palette serves only an empty colour list; contributions whose palettes are
    // missing do not fall back to it.
    if (!colors.empty()) {
        SetColor(colors);
    } else if (const auto* palette = MeshAssets::GetPrizeColor("DefaultBrewling")) {
        SetColor(*palette);
    } else {
        engine::Log::Error("PrizeBody.Dress: no palette \"DefaultBrewling\"; the body keeps its colours");
    }
    if (features.empty()) return;
    const bool hasTail = std::any_of(features.begin(), features.end(), [](const IngredientPrizeContribution& f) {
        return f.featureId.location == PrizeFeatureLocation::Tail;
    });
    AddFeature(features, hasTail);
}

void PrizeBody::AddFeature(const std::vector<IngredientPrizeContribution>& prizeFeature,
                           bool hasTailFeature) {
    // Clearing first hides what an earlier call showed and frees every place, so old features do
    // not mix with this list.
    location.clear();
    for (const auto& f : featureLocations)
        if (f.transform) f.transform->gameObject()->SetActive(false);
    if (baseTail) baseTail->SetActive(true);

    for (const auto& contribution : prizeFeature) {
        const PrizeFeatureLocation where = contribution.featureId.location;
        // One feature per place: of two Tail contributions the second is skipped if the first
        // found its theme. If it did not, the place stays free and the second gets its chance.
        if (std::find(location.begin(), location.end(), where) != location.end()) continue;
        // The theme alone picks the object; the entry's own location is not compared.
        auto it =
            std::find_if(featureLocations.begin(), featureLocations.end(),
                         [&](const FeatureLocation& f) { return f.theme == contribution.featureId.theme; });
        if (it != featureLocations.end()) {
            if (it->transform) it->transform->gameObject()->SetActive(true);
            location.push_back(where);
        }
        if (baseTail) baseTail->SetActive(!hasTailFeature);
    }
}
