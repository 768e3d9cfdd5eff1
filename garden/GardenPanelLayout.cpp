#include "garden/GardenPanelLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
using engine::Rect;
using engine::Vector2;

Rect Shifted(const Rect& r, Vector2 by) { return {r.x + by.x, r.y + by.y, r.width, r.height}; }

Rect Scaled(const Rect& r, Vector2 pivot, float s) {
    return Rect::MinMaxRect(pivot.x + (r.xMin() - pivot.x) * s, pivot.y + (r.yMin() - pivot.y) * s,
                            pivot.x + (r.xMax() - pivot.x) * s, pivot.y + (r.yMax() - pivot.y) * s);
}

// The shift that brings r inside bounds, added to `by` (r fits bounds).
Vector2 ClampedShift(const Rect& r, const Rect& bounds, Vector2 by) {
    const Rect at = Shifted(r, by);
    if (at.xMin() < bounds.xMin()) by.x += bounds.xMin() - at.xMin();
    if (at.xMax() > bounds.xMax()) by.x -= at.xMax() - bounds.xMax();
    if (at.yMin() < bounds.yMin()) by.y += bounds.yMin() - at.yMin();
    if (at.yMax() > bounds.yMax()) by.y -= at.yMax() - bounds.yMax();
    return by;
}

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

struct Found {
    Vector2 shift;
    float cost;
};

// The nearest shift of r inside bounds that meets none of `obstacles`: each
// round pushes every candidate out of what it meets, one side at a time.
// How far apart two boxes lie (0 when they meet).
float Apart(const Rect& a, const Rect& b) {
    const float dx = std::max({b.xMin() - a.xMax(), a.xMin() - b.xMax(), 0.0f});
    const float dy = std::max({b.yMin() - a.yMax(), a.yMin() - b.yMax(), 0.0f});
    return std::sqrt(dx * dx + dy * dy);
}

std::optional<Found> NearestClearShift(const Rect& r, const Rect& bounds, const std::vector<Rect>& obstacles,
                                       const WantedPanel& p) {
    // Still its own site's: a short way from its place, or beside its site.
    auto allowed = [&](Vector2 shift) {
        return Length(shift) <= p.maxShift || (p.beside && Apart(Shifted(r, shift), *p.beside) <= p.besideGap);
    };
    constexpr int kRounds = 4;
    constexpr std::size_t kFrontier = 40;
    std::vector<Vector2> frontier{ClampedShift(r, bounds, {0.0f, 0.0f})};
    std::vector<Vector2> tried;
    std::optional<Found> best;
    for (int round = 0; round < kRounds && !frontier.empty() && !best; ++round) {
        std::vector<Vector2> next;
        for (Vector2 shift : frontier) {
            const Rect at = Shifted(r, shift);
            bool clear = true;
            for (const Rect& o : obstacles) {
                if (!o.Overlaps(at)) continue;
                clear = false;
                for (Vector2 push : {Vector2(o.xMin() - at.xMax(), 0.0f), Vector2(o.xMax() - at.xMin(), 0.0f),
                                     Vector2(0.0f, o.yMin() - at.yMax()), Vector2(0.0f, o.yMax() - at.yMin())})
                    next.push_back(ClampedShift(r, bounds, shift + push));
            }
            if (clear && allowed(shift) && (!best || Length(shift) < best->cost))
                best = Found{shift, Length(shift)};
        }
        // Each candidate once, the nearest first.
        std::sort(next.begin(), next.end(), [](Vector2 a, Vector2 b) { return Length(a) < Length(b); });
        frontier.clear();
        for (Vector2 v : next) {
            if (!allowed(v)) continue;
            auto same = [&](Vector2 w) { return std::fabs(v.x - w.x) < 0.5f && std::fabs(v.y - w.y) < 0.5f; };
            if (std::any_of(tried.begin(), tried.end(), same)) continue;
            tried.push_back(v);
            frontier.push_back(v);
            if (frontier.size() == kFrontier) break;
        }
    }
    return best;
}

// The cheapest place at any of the sizes: a smaller size costs as much as a
// move of a few times what it takes off the panel.
std::optional<PanelPlacement> Fit(const WantedPanel& p, const Rect& bounds, const std::vector<Rect>& obstacles,
                                  float largest) {
    const float extent = std::max(p.rect.width, p.rect.height);
    std::optional<PanelPlacement> best;
    float bestCost = 0.0f;
    for (float s : kPanelScales) {
        if (s > largest) continue;
        const float penalty = (1.0f - s) * 4.0f * extent;
        if (best && bestCost <= penalty) break;
        const Rect r = Scaled(p.rect, p.pivot, s);
        if (r.width > bounds.width || r.height > bounds.height) continue;
        const auto found = NearestClearShift(r, bounds, obstacles, p);
        if (!found || (best && found->cost + penalty >= bestCost)) continue;
        best = PanelPlacement{found->shift, s, true};
        bestCost = found->cost + penalty;
    }
    return best;
}
} // namespace

Rect PlacedRect(const WantedPanel& panel, const PanelPlacement& placement) {
    return Shifted(Scaled(panel.rect, panel.pivot, placement.scale), placement.shift);
}

namespace {

// One pass, no panel larger than `largest` of its size.
std::vector<PanelPlacement> LayOutAtMost(const std::vector<WantedPanel>& panels, const Rect& bounds,
                                         const std::vector<Rect>& covered, float gap, float largest) {
    std::vector<PanelPlacement> out;
    out.reserve(panels.size());
    // A gap off the controls too: a panel drawn in perspective may come out a
    // pixel or two off the box it was given.
    std::vector<Rect> obstacles;
    for (const Rect& c : covered)
        obstacles.push_back(Rect::MinMaxRect(c.xMin() - gap, c.yMin() - gap, c.xMax() + gap, c.yMax() + gap));
    // Off the screen's very edge too, where a glyph's rim may be cut.
    const Rect inside = Rect::MinMaxRect(bounds.xMin() + gap, bounds.yMin() + gap, bounds.xMax() - gap, bounds.yMax() - gap);
    for (const WantedPanel& p : panels) {
        std::vector<Rect> keepOff = obstacles;
        keepOff.insert(keepOff.end(), p.avoid.begin(), p.avoid.end());
        std::optional<PanelPlacement> placed = Fit(p, inside, keepOff, largest);
        if (!placed && p.mayHide) {
            out.push_back(PanelPlacement{{0.0f, 0.0f}, 1.0f, false, false});
            continue;
        }
        if (!placed) {
            // No room clear of the others: clear of the controls at least,
            // else just inside the screen, as small as it may be drawn.
            placed = Fit(p, inside, std::vector<Rect>(obstacles.begin(), obstacles.begin() + covered.size()), largest);
            if (!placed) {
                const float s = kPanelScales[std::size(kPanelScales) - 1];
                const Rect r = Scaled(p.rect, p.pivot, s);
                placed = PanelPlacement{ClampedShift(r, inside, {0.0f, 0.0f}), s, true};
            }
            placed->clear = false;
        }
        const Rect r = PlacedRect(p, *placed);
        obstacles.push_back(Rect::MinMaxRect(r.xMin() - gap, r.yMin() - gap, r.xMax() + gap, r.yMax() + gap));
        out.push_back(*placed);
    }
    return out;
}
} // namespace

// A crowd that will not lie apart at its own sizes is tried again smaller
// all together: the first panels placed would otherwise take the room the
// later ones need. Smaller only where that leaves fewer panels crowded or
// hidden: one panel with no room anywhere does not shrink all the others.
std::vector<PanelPlacement> LayOutPanels(const std::vector<WantedPanel>& panels, const Rect& bounds,
                                         const std::vector<Rect>& covered, float gap) {
    auto crowded = [](const std::vector<PanelPlacement>& placed) {
        return std::count_if(placed.begin(), placed.end(), [](const PanelPlacement& p) { return !p.clear; });
    };
    std::vector<PanelPlacement> best;
    for (float largest : kPanelScales) {
        auto out = LayOutAtMost(panels, bounds, covered, gap, largest);
        if (best.empty() || crowded(out) < crowded(best)) best = std::move(out);
        if (crowded(best) == 0) break;
    }
    return best;
}
