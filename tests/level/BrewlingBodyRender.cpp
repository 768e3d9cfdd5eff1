// A dressed Brewling body drawn headless: each of the four colour regions of
// its mesh shows the palette colour of its channel.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "level/PrizeBody.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/Catalogues.h"

using namespace engine;

namespace render_test {
namespace {

// Four quads facing -z in a 2 by 2 square, their vertex colours marking the
// regions: red (lower left), green (lower right), blue (upper left), black.
std::shared_ptr<Mesh> FourRegions() {
    auto m = std::make_shared<Mesh>("FourRegions");
    // The order of the marks is the order of the palette and of PrizeBody::kChannels, which the
    // test relies on when it compares region by region.
    const Color marks[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    std::vector<Vector3> v;
    std::vector<Color> c;
    std::vector<int> t;
    for (int q = 0; q < 4; ++q) {
        // The remainder gives the column and the quotient the row: quad 2 starts at (-1, 0) and
        // quad 3 at (0, 0).
        const float x0 = (q % 2) - 1.0f, y0 = (q / 2) - 1.0f;
        // Each quad has four vertices of its own, starting at this index. Shared ones would blend
        // the marks across the borders.
        const int b = static_cast<int>(v.size());
        for (auto [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
            v.push_back({x0 + dx, y0 + dy, 0});
            c.push_back(marks[q]);
        }
        // Corners run lower left, lower right, upper left, upper right. With x to the right and y
        // up, both triangles go clockwise.
        for (int i : {0, 3, 1, 3, 0, 2})
            t.push_back(b + i);
    }
    m->SetVertices(v);
    m->SetColors(c);
    m->SetTriangles(t, 0);
    // Normals are worked out from the triangles, so this has to follow SetTriangles.
    m->RecalculateNormals();
    return m;
}

TEST_F(RenderTest, ADressedBodyShowsItsFourPaletteColoursInItsFourRegions) {
    const std::vector<Color> palette = {
        {0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.2f, 0.3f, 0.8f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    testing_support::CatalogueOverride<MeshAssets> meshes([&](MeshAssets& m) {
        // The contribution given to SetColor below must carry this same list name for the palette
        // to be found.
        MeshAssets::PrizeColorList list{"Test", {}};
        for (size_t i = 0; i < palette.size(); ++i)
            list.colors.push_back({static_cast<PrizeColorLocation>(i), palette[i]});
        m.prizeColors.push_back(list);
    });
    ASSERT_TRUE(Shader::Find("Brew/BrewlingBody"));
    // The collection screen's name for it takes the same four channels.
    for (const char* channel : PrizeBody::kChannels)
        EXPECT_TRUE(Material("Brew/BrewlingBody_Beastiary").HasProperty(channel)) << channel;

    auto cam = MakeCamera({0, 0, -3}, {0, 0, 0}, Color(0, 0, 0, 1));
    AddSun({0, 0, 0});
    auto go = GameObject::Create("Body");
    go->AddComponent<MeshFilter>()->SetSharedMesh(FourRegions());
    auto renderer = go->AddComponent<MeshRenderer>();
    auto material = std::make_shared<Material>("Brew/BrewlingBody");
    // No gloss, so that a highlight does not shift the drawn colours away from the palette.
    material->SetFloat("_Glossiness", 0);
    renderer->SetSharedMaterial(material);
    auto body = go->AddComponent<PrizeBody>();
    // The body is put together by hand here, so its list of renderers to colour must be filled
    // before SetColor.
    body->smr = {renderer};

    IngredientPrizeContribution color;
    color.contributionType = IngredientPrizeContribution::ContributionType::Color;
    color.colorId.name = "Test";
    body->SetColor({color});
    // The new colours reach the screen only when a frame is drawn, so this comes before the pixels
    // are read.
    tw.Step();

    const Vector3 middles[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    // Each sample is taken at the centre of a quad, well away from its borders, and each channel
    // may be off by a little.
    for (int r = 0; r < 4; ++r) {
        const Vector3 s = cam->WorldToScreenPoint(middles[r]);
        EXPECT_TRUE(ColorNear(ScreenPixel(static_cast<int>(s.x), static_cast<int>(s.y)), palette[r], 12))
            << PrizeBody::kChannels[r];
    }
    // The test never sets this colour on the material, so white is its starting value. Colours
    // written here would show on everything else that shares the material.
    EXPECT_EQ(material->GetColor("_ColorR"), Color(1, 1, 1, 1)) << "the shared material is left as it was";
}

} // namespace
} // namespace render_test
