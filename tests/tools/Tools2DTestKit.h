#pragma once
// Shared helpers of the 2D tool tests.
#include <cmath>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"

namespace tools2d_test {

// Runs a scope with the game stopped, as a designer's edit would.
class DesignTime {
public:
    DesignTime() { engine::Application::SetPlaying(false); }
    ~DesignTime() { engine::Application::SetPlaying(true); }
    DesignTime(const DesignTime&) = delete;
};

// Shoelace area, positive for counter-clockwise points.
inline float SignedArea(const std::vector<engine::Vector2>& p) {
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(sum * 0.5);
}

// Total area of the mesh's triangles and how many of them face -z (clockwise in x-y).
struct FillArea {
    float area = 0;
    int facingFront = 0;
    int count = 0;
};
inline FillArea Fill(const engine::Mesh& m) {
    FillArea out;
    const auto& v = m.vertices();
    auto t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const auto& a = v[static_cast<size_t>(t[i])];
        const auto& b = v[static_cast<size_t>(t[i + 1])];
        const auto& c = v[static_cast<size_t>(t[i + 2])];
        float cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        out.area += std::fabs(cross) * 0.5f;
        out.facingFront += cross < 0 ? 1 : 0;
        ++out.count;
    }
    return out;
}

} // namespace tools2d_test
