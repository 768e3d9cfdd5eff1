// The splat map drawn headless: stamps land where they are aimed and add up,
// whatever the mapper was given at its start.
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "minigames/SplatMapper.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlack{0, 0, 0, 1};

TEST_F(RenderTest, ASplatMapperStartedWithNothingStillHasBothMapsAndItsStampMaterial) {
    SplatMapper mapper;
    auto map = mapper.Init(nullptr, nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(map, mapper.splatMap);
    ASSERT_TRUE(mapper.splatMapTemp);
    EXPECT_NE(mapper.splatMap, mapper.splatMapTemp);
    for (const auto& rt : {mapper.splatMap, mapper.splatMapTemp}) {
        EXPECT_EQ(rt->width(), 512);
        EXPECT_EQ(rt->height(), 512);
        EXPECT_EQ(rt->depth(), 0);
        EXPECT_EQ(rt->format(), RenderTextureFormat::ARGB32);
    }
    ASSERT_TRUE(mapper.drawMaterial);
    EXPECT_EQ(mapper.drawMaterial->shader(), Shader::Find("Unlit/SplatMap"));
    EXPECT_EQ(mapper.drawShader, Shader::Find("Unlit/SplatMap"));
    // Without a brush of its own the stamp still paints (the shader's white default).
    mapper.SplatAtCoordinate({0.5f, 0.5f}, kRed, 4);
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 256, 256), kRed, 2));
    mapper.Dispose();
}

TEST_F(RenderTest, SplatStampsChangeTheMapOnlyAtTheirCoordinateAndAddUp) {
    auto liquid = std::make_shared<Material>("Brew/Liquid");
    auto brush = Texture2D::whiteTexture();
    SplatMapper mapper;
    auto map = mapper.Init({64, 64}, liquid.get(), brush);
    EXPECT_EQ(liquid->GetTexture("_Splat"), std::static_pointer_cast<Texture>(map));
    EXPECT_EQ(mapper.drawMaterial->GetTexture("_SplatTex"), std::static_pointer_cast<Texture>(brush));
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 16, 48), kBlack, 0));

    mapper.SplatAtCoordinate({0.25f, 0.75f}, kRed, 4);
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 16, 48), kRed, 2));
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 48, 16), kBlack, 0));
    const float firstTurn = mapper.drawMaterial->GetFloat("_Rotation");
    EXPECT_GE(firstTurn, 0.0f);
    EXPECT_LE(firstTurn, 6.4f);

    // A second stamp elsewhere keeps the first; one on top of it mixes in.
    mapper.SplatAtCoordinate({0.75f, 0.25f}, kGreen, 4);
    mapper.SplatAtCoordinate({0.25f, 0.75f}, kGreen, 4);
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 48, 16), kGreen, 2));
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 16, 48), Color(1, 1, 0, 1), 2));
    EXPECT_EQ(mapper.drawMaterial->GetVector("_Coordinate"), Vector4(0.25f, 0.75f, 0, 0));
    EXPECT_FLOAT_EQ(mapper.drawMaterial->GetFloat("_SizeDivisor"), 4);
    mapper.Dispose();
}

TEST_F(RenderTest, DisposeReleasesTheMapAndLaterStampsAreDropped) {
    SplatMapper mapper;
    auto map = mapper.Init({32, 32}, nullptr, nullptr);
    mapper.SplatAtCoordinate({0.5f, 0.5f}, kRed, 2);
    ASSERT_TRUE(map->IsCreated());
    mapper.Dispose();
    EXPECT_FALSE(mapper.splatMap);
    EXPECT_FALSE(map->IsCreated());
    mapper.SplatAtCoordinate({0.5f, 0.5f}, kRed, 2);
    EXPECT_TRUE(tw.log.Contains("SplatMapper"));
    mapper.Dispose(); // a second one finds nothing to release
}

} // namespace
} // namespace render_test
