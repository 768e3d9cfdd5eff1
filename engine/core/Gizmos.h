#pragma once
// Scene overlays a designer sees while editing (lines, rays, spheres) and the
// debug lines drawn while the game runs. Nothing draws them here: every shape
// goes to a recorder, which design-time runners and tests read.
#include <cstddef>
#include <vector>

#include "engine/math/MathTypes.h"

namespace engine {

enum class OverlaySource { Gizmo = 0, Debug = 1 };
enum class OverlayShape { Line = 0, Sphere = 1 };

struct OverlayItem {
    OverlaySource source = OverlaySource::Gizmo;
    OverlayShape shape = OverlayShape::Line;
    Vector3 from{0.0f}; // a line's start, a sphere's centre
    Vector3 to{0.0f};   // a line's end
    float radius = 0;   // spheres only
    Color color = Color::white();
};

class OverlayRecorder {
public:
    // Everything recorded since the last Clear, in drawing order.
    static const std::vector<OverlayItem>& Items();
    static void Clear();
    static void Record(const OverlayItem& item);
    // A tool drawing in a loop cannot grow the record without end: past this
    // many items further shapes are dropped until the next Clear.
    static constexpr std::size_t kMaxItems = 1 << 16;
};

// The designer's overlay: a current colour and the shapes drawn in it.
class Gizmos {
public:
    static Color color();
    static void SetColor(const Color& c);
    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawRay(const Vector3& from, const Vector3& direction);
    static void DrawSphere(const Vector3& center, float radius);
};

// Lines for debugging a running game; each carries its own colour.
class DebugLines {
public:
    static void DrawLine(const Vector3& from, const Vector3& to, const Color& color = Color::white());
    static void DrawRay(const Vector3& from, const Vector3& direction, const Color& color = Color::white());
};

} // namespace engine
