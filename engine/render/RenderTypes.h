#pragma once
// Small enums shared by the render components and the backends.
#include <cstdint>

namespace engine {

// A rectangle of whole pixels, from the bottom-left corner.
struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt&) const = default;
};

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

enum class CameraClearFlags {
    Skybox,     // clears to RenderSettings::skyboxColor (we draw no sky dome)
    SolidColor, // clears to the camera's backgroundColor
    Depth,      // keeps the colour, clears depth
    Nothing,
};

// Flags: a camera may ask for several.
enum class DepthTextureMode : std::uint32_t { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };
inline DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
inline bool HasFlag(DepthTextureMode value, DepthTextureMode flag) {
    return (static_cast<std::uint32_t>(value) & static_cast<std::uint32_t>(flag)) != 0;
}

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// 8-bit formats keep Color32 pixels on the CPU side.
enum class TextureFormat { RGBA32, RGB24, ARGB32, Alpha8 };
enum class RenderTextureFormat { ARGB32, ARGBHalf, ARGBFloat, Default = ARGB32 };

// Named render queues, as shaders and materials refer to them.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int GeometryLast = 2500; // last opaque queue; the depth texture is taken after it
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
} // namespace RenderQueue

} // namespace engine
