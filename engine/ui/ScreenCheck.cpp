#include "engine/ui/ScreenCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

std::string PathOf(const GameObject* go) {
    std::string path;
    for (const Transform* t = go ? go->transformPtr() : nullptr; t; t = t->parentPtr())
        path = path.empty() ? t->owner()->name() : t->owner()->name() + "/" + path;
    return path;
}

std::string Percent(double share) {
    return std::to_string(static_cast<int>(std::lround(share * 100.0))) + "%";
}

// The screen's pixels, rows from the bottom (the canvas's own orientation).
struct Frame {
    int w = 0, h = 0;
    std::vector<Color32> px;
    const Color32& at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + x]; }
};

Frame ReadFrame() {
    Frame f;
    auto tex = ScreenCapture::CaptureScreenshotAsTexture();
    f.w = tex->width();
    f.h = tex->height();
    f.px = tex->GetPixels32();
    return f;
}

bool Under(const GameObject* go, const GameObject* root) {
    if (!root) return true;
    for (const Transform* t = go->transformPtr(); t; t = t->parentPtr())
        if (t->owner() == root) return true;
    return false;
}

float Alpha(const CanvasItem& item) {
    return item.graphic ? item.graphic->color.a * item.graphic->tint.a * item.alpha : item.alpha;
}

// Where the text's ink falls on the screen: the glyphs' coverage from the
// font atlas, as the canvas would draw them, inside the masks that clip it.
struct Ink {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // on-screen box [x0, x1) x [y0, y1)
    std::vector<float> cover;            // atlas coverage per pixel of the box
    int offScreen = 0;                   // ink pixels outside the screen
    int total = 0;                       // ink pixels on and off the screen
    float at(int x, int y) const {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return 0;
        return cover[static_cast<size_t>(y - y0) * static_cast<size_t>(x1 - x0) + (x - x0)];
    }
    // The tight box [x0, x1) x [y0, y1) of the pixels the glyphs themselves
    // cover on the screen; empty without any.
    Rect CoreBox() const;
};

constexpr float kCore = 0.65f; // a pixel at least this covered is the glyph's own, not its soft edge

Rect Ink::CoreBox() const {
    int lx = x1, ly = y1, hx = x0 - 1, hy = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (at(x, y) >= kCore) lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
    if (hx < lx) return {};
    return Rect::MinMaxRect(static_cast<float>(lx), static_cast<float>(ly), static_cast<float>(hx + 1),
                            static_cast<float>(hy + 1));
}

Ink InkOf(const Text& text, const CanvasItem& item, int W, int H, bool withOutline = false) {
    UiDrawList list;
    UiDrawCommand state;
    state.worldCamera = item.canvas->eventCamera();
    state.clip = item.clip;
    state.clipRect = item.clipRect;
    Color multiplier = text.tint;
    multiplier.a *= item.alpha;
    if (withOutline)
        text.Populate(list, state, multiplier);
    else
        text.PopulateFace(list, state, multiplier);

    struct P {
        Vector2 s;
        Vector2 uv;
        bool ok;
    };
    std::vector<P> points(list.vertices.size());
    CameraProjection proj;
    const bool projected = state.worldCamera && ProjectCamera(state.worldCamera, proj);
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const UiVertex& v = list.vertices[i];
        P& p = points[i];
        p.uv = v.uv;
        p.ok = true;
        if (projected) {
            Vector4 c = proj.viewProjection * Vector4(v.position, 1.0f);
            // Behind the camera or beyond its near and far planes nothing is drawn.
            if (c.w <= 1e-6f || c.z > c.w || c.z < -c.w) {
                p.ok = false;
                continue;
            }
            p.s = Vector2(proj.pixelRect.x + (c.x / c.w * 0.5f + 0.5f) * proj.pixelRect.width,
                          proj.pixelRect.y + (c.y / c.w * 0.5f + 0.5f) * proj.pixelRect.height);
        } else {
            p.s = Vector2(v.position.x, v.position.y);
        }
    }

    // First the box, then the coverage.
    struct Tri {
        const P *a, *b, *c;
        const FontAtlas* atlas;
        bool clip;
        Rect clipRect;
    };
    std::vector<Tri> tris;
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const UiDrawCommand& cmd : list.commands) {
        if (!cmd.fontAtlas) continue; // inline sprites are pictures, not ink
        for (std::uint32_t k = 0; k + 2 < cmd.indexCount; k += 3) {
            const P* a = &points[list.indices[cmd.firstIndex + k]];
            const P* b = &points[list.indices[cmd.firstIndex + k + 1]];
            const P* c = &points[list.indices[cmd.firstIndex + k + 2]];
            if (!a->ok || !b->ok || !c->ok) continue;
            tris.push_back({a, b, c, cmd.fontAtlas, cmd.clip, cmd.clipRect});
            for (const P* p : {a, b, c})
                for (int d = 0; d < 2; ++d) {
                    lo[d] = std::min(lo[d], p->s[d]);
                    hi[d] = std::max(hi[d], p->s[d]);
                }
        }
    }
    Ink ink;
    if (tris.empty()) return ink;
    // Far outside the screen nothing is looked at pixel by pixel.
    const int bx0 = std::max(-W, static_cast<int>(std::floor(lo[0]))), bx1 = std::min(2 * W, static_cast<int>(std::ceil(hi[0])));
    const int by0 = std::max(-H, static_cast<int>(std::floor(lo[1]))), by1 = std::min(2 * H, static_cast<int>(std::ceil(hi[1])));
    if (bx0 >= bx1 || by0 >= by1) {
        // Wholly beyond that: all of it is off the screen, counted by its glyphs' triangles.
        ink.total = ink.offScreen = static_cast<int>(tris.size());
        return ink;
    }
    ink.x0 = std::clamp(bx0, 0, W);
    ink.x1 = std::clamp(bx1, 0, W);
    ink.y0 = std::clamp(by0, 0, H);
    ink.y1 = std::clamp(by1, 0, H);
    ink.cover.assign(static_cast<size_t>(ink.x1 - ink.x0) * static_cast<size_t>(ink.y1 - ink.y0), 0.0f);
    std::vector<float> offCover; // coverage of the ink off the screen, for counting only
    std::map<std::pair<int, int>, float> off;
    for (const Tri& t : tris) {
        const Vector2 A = t.a->s, B = t.b->s, C = t.c->s;
        const float area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
        if (std::abs(area) < 1e-6f) continue;
        const int tx0 = std::max(bx0, static_cast<int>(std::floor(std::min({A.x, B.x, C.x}))));
        const int tx1 = std::min(bx1, static_cast<int>(std::ceil(std::max({A.x, B.x, C.x}))));
        const int ty0 = std::max(by0, static_cast<int>(std::floor(std::min({A.y, B.y, C.y}))));
        const int ty1 = std::min(by1, static_cast<int>(std::ceil(std::max({A.y, B.y, C.y}))));
        const FontAtlas& atlas = *t.atlas;
        const auto& apx = atlas.pixels();
        for (int y = ty0; y < ty1; ++y)
            for (int x = tx0; x < tx1; ++x) {
                const Vector2 q(x + 0.5f, y + 0.5f);
                const float w0 = ((B.x - q.x) * (C.y - q.y) - (C.x - q.x) * (B.y - q.y)) / area;
                const float w1 = ((C.x - q.x) * (A.y - q.y) - (A.x - q.x) * (C.y - q.y)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                if (t.clip && (q.x < t.clipRect.xMin() || q.x > t.clipRect.xMax() || q.y < t.clipRect.yMin() ||
                               q.y > t.clipRect.yMax()))
                    continue;
                // Sampled as the GPU samples the atlas: bilinear between texel centres.
                const Vector2 uv = t.a->uv * w0 + t.b->uv * w1 + t.c->uv * w2;
                const float fx = uv.x * atlas.width() - 0.5f, fy = uv.y * atlas.height() - 0.5f;
                const int ax = static_cast<int>(std::floor(fx)), ay = static_cast<int>(std::floor(fy));
                const float tx = fx - ax, ty = fy - ay;
                auto texel = [&](int u, int v) {
                    u = std::clamp(u, 0, atlas.width() - 1);
                    v = std::clamp(v, 0, atlas.height() - 1);
                    return apx[static_cast<size_t>(v) * static_cast<size_t>(atlas.width()) + u] / 255.0f;
                };
                const float cover = (texel(ax, ay) * (1 - tx) + texel(ax + 1, ay) * tx) * (1 - ty) +
                                    (texel(ax, ay + 1) * (1 - tx) + texel(ax + 1, ay + 1) * tx) * ty;
                if (cover <= 0) continue;
                if (x >= 0 && x < W && y >= 0 && y < H) {
                    float& c = ink.cover[static_cast<size_t>(y - ink.y0) * static_cast<size_t>(ink.x1 - ink.x0) +
                                         (x - ink.x0)];
                    c = std::max(c, cover);
                } else {
                    float& c = off[{x, y}];
                    c = std::max(c, cover);
                }
            }
    }
    for (float c : ink.cover) ink.total += c >= kCore;
    for (auto& [at, c] : off) ink.offScreen += c >= kCore;
    ink.total += ink.offScreen;
    return ink;
}

// What the text's box holds and what leaves it.
void CheckFit(const Text& text, const std::string& path, std::vector<ScreenFinding>& out) {
    const RectTransform* rt = text.rectTransform();
    if (!rt) return;
    const Rect box = rt->rect();
    const auto& pieces = text.pieces();
    if (pieces.empty()) return;
    // Glyphs' ink may reach a little past the line box (accents, descenders).
    const float slackX = std::max(1.0f, text.fontSize * 0.05f), slackY = text.fontSize * 0.15f;
    float left = 0, right = 0, below = 0, above = 0;
    for (const auto& p : pieces) {
        if (p.spriteMissing) continue;
        left = std::max(left, box.xMin() - p.quad.xMin());
        right = std::max(right, p.quad.xMax() - box.xMax());
        below = std::max(below, box.yMin() - p.quad.yMin());
        above = std::max(above, p.quad.yMax() - box.yMax());
    }
    std::vector<std::string> sides;
    auto side = [&](float by, float slack, const char* name) {
        if (by > slack) sides.push_back(std::string(name) + " by " + std::to_string(static_cast<int>(std::lround(by))));
    };
    side(left, slackX, "left");
    side(right, slackX, "right");
    side(below, slackY, "below");
    side(above, slackY, "above");
    if (!sides.empty()) {
        std::ostringstream d;
        d << "the text leaves its box (" << static_cast<int>(box.width) << " x " << static_cast<int>(box.height)
          << " units, " << text.lineCount() << " line" << (text.lineCount() == 1 ? "" : "s") << "):";
        for (size_t i = 0; i < sides.size(); ++i) d << (i ? ", " : " ") << sides[i];
        out.push_back({"overflow", text.text(), path, d.str()});
    }
    // A word broken across lines: two glyphs next to each other in the text
    // with nothing between them, on different lines.
    std::u32string chars;
    for (const auto& run : text.Runs()) {
        if (run.sprite >= 0) {
            chars.push_back(U' ');
            continue;
        }
        const std::string& s = run.text;
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
            for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            chars.push_back(cp);
            i += n;
        }
    }
    size_t next = 0;
    const Text::Piece* previous = nullptr;
    bool gap = true;
    for (char32_t cp : chars) {
        if (cp == U' ' || cp == U'\n' || cp == U'\r' || cp == U'\t' || cp == 0xA0) {
            gap = true;
            continue;
        }
        while (next < pieces.size() && (pieces[next].sprite || pieces[next].spriteMissing || pieces[next].codepoint == 0))
            ++next;
        if (next >= pieces.size() || pieces[next].codepoint != cp) {
            gap = true; // a character with no glyph of its own
            continue;
        }
        const Text::Piece& p = pieces[next++];
        if (previous && !gap && previous->line != p.line) {
            const bool letters = std::iswalnum(static_cast<wint_t>(previous->codepoint)) &&
                                 std::iswalnum(static_cast<wint_t>(p.codepoint));
            if (letters) {
                out.push_back({"broken-word", text.text(), path,
                               "a word is broken between lines " + std::to_string(previous->line + 1) + " and " +
                                   std::to_string(p.line + 1) + " (box " + std::to_string(static_cast<int>(box.width)) +
                                   " units wide)"});
                break;
            }
        }
        previous = &p;
        gap = false;
    }
}

Rect ScreenRectOf(const CanvasItem& item) {
    const RectTransform* rt = item.graphic ? item.graphic->rectTransform() : nullptr;
    return rt ? RectTransformUtility::ScreenRect(rt, item.canvas->eventCamera()) : Rect{};
}

bool Contains(const Rect& r, float x, float y) {
    return x >= r.xMin() && x <= r.xMax() && y >= r.yMin() && y <= r.yMax();
}

// A 3D model's box as the camera shows it, and how near its nearest corner is.
struct ModelBox {
    const Renderer* renderer;
    Rect screen;
    float nearest;
};

} // namespace

std::string ScreenFinding::Describe() const {
    std::string label = text.empty() ? "" : "\"" + text + "\" ";
    return kind + ": " + label + "at " + path + ": " + detail;
}

std::string DescribeFindings(const std::vector<ScreenFinding>& findings) {
    std::string out;
    for (const auto& f : findings) out += f.Describe() + "\n";
    return out;
}

std::string ScreenFindingsJson(const std::vector<ScreenFinding>& findings) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& f : findings)
        out.push_back({{"kind", f.kind}, {"text", f.text}, {"path", f.path}, {"detail", f.detail}});
    return out.dump(1);
}

std::vector<ScreenFinding> CheckScreen(const ScreenCheckOptions& options) {
    std::vector<ScreenFinding> out;
    RenderSystem& rs = RenderSystem::Get();
    if (!rs.device()) {
        out.push_back({"no-device", "", "", "the screen check needs a render device"});
        return out;
    }
    canvas_system::Update();
    const std::vector<CanvasItem> items = canvas_system::Items(); // a copy: hit tests rebuild the list
    const Vector2Int size = rs.screenSize();
    const int W = size.x, H = size.y;

    // The front layer: nothing drawn before a full-screen graphic that takes
    // the pointer, or before an opaque plain one (a screen's backdrop over the
    // scene it hides), is meant to be read or pressed.
    int front = -1;
    std::vector<Rect> rects(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const CanvasItem& item = items[i];
        if (!item.graphic) continue;
        rects[i] = ScreenRectOf(item);
        const bool drawsNothing = dynamic_cast<const EmptyGraphic*>(item.graphic) != nullptr;
        const bool takesPointer =
            item.graphic->raycastTarget && item.blocksRaycasts && (drawsNothing || Alpha(item) > 0);
        const auto* plain = dynamic_cast<const Image*>(item.graphic);
        const bool hidesAll = plain && !plain->sprite && Alpha(item) >= 0.99f;
        if (!takesPointer && !hidesAll) continue;
        if (item.canvas->renderMode == RenderMode::WorldSpace) continue;
        const Rect& r = rects[i];
        if (r.xMin() <= 0.5f && r.yMin() <= 0.5f && r.xMax() >= W - 0.5f && r.yMax() >= H - 0.5f)
            front = std::max(front, item.depth);
    }

    struct Checked {
        size_t item;
        const Text* text;
        std::string path;
        Ink ink;      // the glyphs' faces
        Ink outlined; // faces and outline, for an outlined text (empty otherwise)
    };
    std::vector<Checked> texts;
    for (size_t i = 0; i < items.size(); ++i) {
        const CanvasItem& item = items[i];
        const auto* text = dynamic_cast<const Text*>(item.graphic);
        if (!text || item.depth < front || !Under(text->owner(), options.within)) continue;
        if (text->text().find_first_not_of(" \t\r\n") == std::string::npos) continue;
        if (Alpha(item) < 0.1f) continue; // faded out on purpose
        if (item.canvas->renderMode == RenderMode::WorldSpace) {
            const Camera* cam = item.canvas->eventCamera();
            if (!cam || !cam->isActiveAndEnabled()) continue;
        }
        Checked c{i, text, PathOf(text->owner()), InkOf(*text, item, W, H), {}};
        if (c.ink.total == 0) continue; // clipped away entirely, or no glyphs
        // A text in the world is read while its camera has all of it in
        // shot: one at the shot's edge or out of it is scenery the camera
        // frames out (the props round a close-up), not a label misplaced.
        if (item.canvas->renderMode == RenderMode::WorldSpace && c.ink.offScreen > 0) continue;
        if (text->outlineWidth > 0) c.outlined = InkOf(*text, item, W, H, true);
        CheckFit(*text, c.path, out);
        texts.push_back(std::move(c));
    }
    for (const Checked& c : texts)
        if (c.ink.offScreen > 0.02 * c.ink.total) {
            const bool all = c.ink.offScreen == c.ink.total;
            out.push_back({"off-screen", c.text->text(), c.path,
                           all ? "its ink lies wholly outside the screen"
                               : Percent(static_cast<double>(c.ink.offScreen) / c.ink.total) +
                                     " of its ink lies outside the screen"});
        }

    // Two texts whose glyphs run into each other read as neither, however
    // much of each still shows: the later one, drawn over, is named.
    {
        std::vector<Rect> boxes;
        for (const Checked& c : texts) boxes.push_back(c.ink.CoreBox());
        for (size_t b = 0; b < texts.size(); ++b)
            for (size_t a = 0; a < b; ++a) {
                const Rect& A = boxes[a];
                const Rect& B = boxes[b];
                const float w = std::min(A.xMax(), B.xMax()) - std::max(A.xMin(), B.xMin());
                const float h = std::min(A.yMax(), B.yMax()) - std::max(A.yMin(), B.yMin());
                if (w < 2.0f || h < 2.0f) continue;
                auto inkIn = [&](const Ink& ink) {
                    for (int y = static_cast<int>(std::max(A.yMin(), B.yMin())); y < static_cast<int>(std::min(A.yMax(), B.yMax())); ++y)
                        for (int x = static_cast<int>(std::max(A.xMin(), B.xMin())); x < static_cast<int>(std::min(A.xMax(), B.xMax())); ++x)
                            if (ink.at(x, y) >= kCore) return true;
                    return false;
                };
                if (!inkIn(texts[a].ink) || !inkIn(texts[b].ink)) continue;
                out.push_back({"overlap", texts[b].text->text(), texts[b].path,
                               "its glyphs run into those of " + texts[a].path + " (\"" + texts[a].text->text() +
                                   "\") over " + std::to_string(static_cast<int>(w)) + " x " +
                                   std::to_string(static_cast<int>(h)) + " pixels"});
                break;
            }
    }

    // The frame with and without the texts looked at.
    if (options.drawFirst) rs.DrawNow();
    const Frame with = ReadFrame();
    std::unordered_set<const Graphic*> hidden;
    for (const Checked& c : texts) hidden.insert(c.text);
    canvas_system::SetDrawFilter([&hidden](const Graphic& g) { return !hidden.count(&g); });
    rs.DrawNow();
    const Frame without = ReadFrame();
    canvas_system::SetDrawFilter({});
    rs.DrawNow();

    // The 3D models the scene's cameras drew, as their camera shows them.
    std::map<const Camera*, std::vector<ModelBox>> models;
    auto modelsFor = [&](const Camera* cam) -> const std::vector<ModelBox>& {
        auto it = models.find(cam);
        if (it != models.end()) return it->second;
        auto& list = models[cam];
        for (const Renderer* r : rs.renderers()) {
            if (!r->enabled() || r->drawnByCanvas || !r->isVisible() || !r->owner()->activeInHierarchy()) continue;
            if (!(cam->cullingMask() & (1 << r->owner()->layer()))) continue;
            const Bounds b = r->bounds();
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f}, nearest = 1e9f;
            bool behind = false;
            for (int k = 0; k < 8; ++k) {
                const Vector3 corner = b.center + b.extents * Vector3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
                const Vector3 s = cam->WorldToScreenPoint(corner);
                if (s.z <= 0) behind = true;
                lo[0] = std::min(lo[0], s.x), lo[1] = std::min(lo[1], s.y);
                hi[0] = std::max(hi[0], s.x), hi[1] = std::max(hi[1], s.y);
                nearest = std::min(nearest, s.z);
            }
            if (behind) continue;
            list.push_back({r, Rect::MinMaxRect(lo[0], lo[1], hi[0], hi[1]), nearest});
        }
        return list;
    };

    for (size_t t = 0; t < texts.size(); ++t) {
        const Checked& c = texts[t];
        const CanvasItem& item = items[c.item];
        const Camera* cam = item.canvas->renderMode == RenderMode::WorldSpace ? item.canvas->eventCamera() : nullptr;
        const float textDistance =
            cam ? cam->WorldToScreenPoint(c.text->owner()->transformPtr()->position()).z : 0.0f;
        struct Seen {
            int core = 0, shown = 0, unexplained = 0;
            std::map<std::string, int> coverers;
            double share() const { return core > 0 ? static_cast<double>(shown) / core : 0.0; }
        };
        // Counts the pixels of `ink` (without those of `except`) that show in the frame, and names
        // what lies over the others.
        auto measure = [&](const Ink& ink, const Ink* except) {
            Seen seen;
            for (int y = ink.y0; y < ink.y1; ++y)
                for (int x = ink.x0; x < ink.x1; ++x) {
                    if (ink.at(x, y) < kCore) continue;
                    if (except && except->at(x, y) >= kCore) continue;
                    ++seen.core;
                    // Another text drawn over this one hides it there.
                    const Checked* over = nullptr;
                    for (size_t o = t + 1; o < texts.size() && !over; ++o)
                        if (texts[o].ink.at(x, y) >= kCore) over = &texts[o];
                    if (over) {
                        ++seen.coverers[over->path];
                        continue;
                    }
                    const Color32 a = with.at(x, y), b = without.at(x, y);
                    const int diff = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                    if (diff >= options.minDifference) {
                        ++seen.shown;
                        continue;
                    }
                    // What lies over it: the topmost graphic or model drawn after it.
                    const float px = x + 0.5f, py = y + 0.5f;
                    std::string by;
                    for (size_t k = items.size(); k-- > c.item + 1 && by.empty();) {
                        const CanvasItem& above = items[k];
                        if (above.clip && !Contains(above.clipRect, px, py)) continue;
                        if (above.graphic) {
                            if (Alpha(above) <= 0.05f || dynamic_cast<const EmptyGraphic*>(above.graphic)) continue;
                            if (Contains(rects[k], px, py)) by = PathOf(above.graphic->owner());
                        } else if (above.renderer) {
                            const Bounds b3 = above.renderer->bounds();
                            if (Contains(Rect::MinMaxRect(b3.center.x - b3.extents.x, b3.center.y - b3.extents.y,
                                                          b3.center.x + b3.extents.x, b3.center.y + b3.extents.y),
                                         px, py))
                                by = PathOf(above.renderer->owner());
                        }
                    }
                    if (by.empty() && cam) {
                        float best = textDistance;
                        for (const ModelBox& m : modelsFor(cam))
                            if (m.nearest < best && Contains(m.screen, px, py)) {
                                best = m.nearest;
                                by = PathOf(m.renderer->owner());
                            }
                    }
                    if (by.empty())
                        ++seen.unexplained;
                    else
                        ++seen.coverers[by];
                }
            return seen;
        };
        // An outlined text reads by its faces or, over ground of their colour, by its outline.
        Seen seen = measure(c.ink, nullptr);
        if (c.outlined.total > 0) {
            Seen ring = measure(c.outlined, &c.ink);
            if (seen.core > 0 && ring.core > 0 && ring.share() > seen.share()) seen = std::move(ring);
        }
        const int core = seen.core, unexplained = seen.unexplained;
        const auto& coverers = seen.coverers;
        if (core == 0) continue;
        const double share = seen.share();
        if (share >= options.minVisible) continue;
        std::vector<std::pair<int, std::string>> ranked;
        for (auto& [name, n] : coverers) ranked.push_back({n, name});
        std::sort(ranked.rbegin(), ranked.rend());
        std::ostringstream d;
        d << "only " << Percent(share) << " of its ink shows";
        const char* sep = "; covered by ";
        for (size_t k = 0; k < ranked.size() && k < 3; ++k) {
            d << sep << ranked[k].second << " (" << Percent(static_cast<double>(ranked[k].first) / core) << ")";
            sep = ", ";
        }
        if (unexplained > 0)
            d << (ranked.empty() ? "; " : "; and ") << Percent(static_cast<double>(unexplained) / core)
              << " hardly differs from what lies behind it";
        out.push_back({"covered", c.text->text(), c.path, d.str()});
    }

    // Every button in front takes a press at its centre.
    std::unordered_set<const Selectable*> seen;
    for (size_t i = 0; i < items.size(); ++i) {
        const CanvasItem& item = items[i];
        if (!item.graphic || item.depth < front) continue;
        GameObject* go = item.graphic->owner();
        if (!Under(go, options.within)) continue;
        auto sel = go->GetComponent<Selectable>();
        if (!sel || !seen.insert(sel.Get()).second) continue;
        if (!sel->enabled() || !sel->IsInteractable() || Alpha(item) <= 0.05f) continue;
        if (item.canvas->renderMode == RenderMode::WorldSpace) {
            const Camera* cam = item.canvas->eventCamera();
            if (!cam || !cam->isActiveAndEnabled()) continue;
        }
        const Rect r = RectTransformUtility::ScreenRect(go->GetComponent<RectTransform>().Get(), item.canvas->eventCamera());
        auto label = go->GetComponentInChildren<Text>();
        const std::string name = label ? label->text() : "";
        if (r.xMax() <= 0 || r.xMin() >= W || r.yMax() <= 0 || r.yMin() >= H) {
            out.push_back({"unpressable", name, PathOf(go), "it lies wholly outside the screen"});
            continue;
        }
        const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
        std::ostringstream at;
        at << "(" << static_cast<int>(centre.x) << ", " << static_cast<int>(centre.y) << ")";
        if (centre.x < 0 || centre.x >= W || centre.y < 0 || centre.y >= H) {
            out.push_back({"unpressable", name, PathOf(go), "its centre " + at.str() + " lies outside the screen"});
            continue;
        }
        // Drawn over by what is not its own and takes no press (a hint, a
        // badge of something else): a text whose glyphs lie on it, or a
        // graphic more opaque than not over half of it.
        std::string over;
        const float area = std::max(1.0f, r.width * r.height);
        for (size_t k = i + 1; k < items.size() && over.empty(); ++k) {
            const CanvasItem& above = items[k];
            if (!above.graphic || Under(above.graphic->owner(), go)) continue;
            if (dynamic_cast<const EmptyGraphic*>(above.graphic) || Alpha(above) <= 0.05f) continue;
            if (above.canvas->renderMode == RenderMode::WorldSpace) continue;
            if (const auto* t = dynamic_cast<const Text*>(above.graphic)) {
                for (const Checked& c : texts) {
                    if (c.text != t) continue;
                    const Rect box = c.ink.CoreBox();
                    const float w = std::min(box.xMax(), r.xMax()) - std::max(box.xMin(), r.xMin());
                    const float h = std::min(box.yMax(), r.yMax()) - std::max(box.yMin(), r.yMin());
                    if (w >= 2.0f && h >= 2.0f) over = PathOf(t->owner());
                }
                continue;
            }
            const Rect& a = rects[k];
            const float w = std::min(a.xMax(), r.xMax()) - std::max(a.xMin(), r.xMin());
            const float h = std::min(a.yMax(), r.yMax()) - std::max(a.yMin(), r.yMin());
            if (w > 0 && h > 0 && w * h > 0.5f * area && Alpha(above) > 0.5f) over = PathOf(above.graphic->owner());
        }
        if (!over.empty()) {
            out.push_back({"button-covered", name, PathOf(go), "drawn over by " + over});
            continue;
        }
        const auto hits = EventSystem::RaycastAll(centre);
        GameObject* taker = nullptr;
        if (!hits.empty())
            for (Transform* t = hits.front().gameObject->transformPtr(); t && !taker; t = t->parentPtr())
                if (t->owner()->GetComponent<Selectable>()) taker = t->owner();
        if (taker == go) continue;
        std::string detail = "a press at its centre " + at.str();
        if (hits.empty())
            detail += " reaches nothing";
        else
            detail += " is taken by " + PathOf(taker ? taker : hits.front().gameObject.Get());
        out.push_back({"unpressable", name, PathOf(go), detail});
    }
    return out;
}

} // namespace engine
