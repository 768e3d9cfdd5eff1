#pragma once
// Every render test draws through the headless GL backend (Mesa's software
// renderer on a machine without GPU), started once per test program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/TestWorld.h"

namespace render_test {

class RenderTest : public ::testing::Test {
public:
    // A small portrait screen keeps the software renderer quick.
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 320;

protected:
    void SetUp() override;
    void TearDown() override;
    // Empties the world between the cases of a table.
    void FreshScene();

    // A camera at position looking at target, clearing to a solid colour.
    engine::Ref<engine::Camera> MakeCamera(const engine::Vector3& position, const engine::Vector3& target,
                                           const engine::Color& clear, const std::string& name = "Camera");
    // A primitive with its own shared material.
    engine::Ref<engine::GameObject> MakeShape(engine::PrimitiveType type, const engine::Vector3& position,
                                              std::shared_ptr<engine::Material> material, int layer = 0);
    static std::shared_ptr<engine::Material> Unlit(const engine::Color& c);
    static std::shared_ptr<engine::Material> Lit(const engine::Color& c, float glossiness = 0.0f);
    void AddSun(const engine::Vector3& eulerDegrees, bool shadows = false);

    // Pixels of the last rendered frame, or of a render texture; (0, 0) is bottom-left.
    engine::Color32 ScreenPixel(int x, int y) const;
    engine::Color32 TexturePixel(engine::RenderTexture& rt, int x, int y) const;

    testing_support::TestWorld tw;
};

// Channels within tolerance (0..255 units) of the float colour.
::testing::AssertionResult ColorNear(const engine::Color32& actual, const engine::Color& expected,
                                     int tolerance);
std::string Describe(const engine::Color32& c);

} // namespace render_test
