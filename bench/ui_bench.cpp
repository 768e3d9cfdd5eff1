// Canvas cost per frame: 500 images in nested panels and layout groups, 200
// texts, a scroll view; layout alone, a whole frame (pointer routing, layout,
// draw list), and a frame in which every text changes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

RectTransform* Rect_(const std::string& name, Transform* parent, Vector2 size) {
    auto go = GameObject::Create(name, std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transformPtr());
    rt->SetParent(parent, false);
    rt->SetSizeDelta(size);
    return rt;
}

struct Scene {
    std::vector<Ref<Text>> texts;
    Scene() {
        engine::Install();
        World::Get().Reset();
        World::Get().SetFixedFrameDelta(1.0f / 60.0f);
        Screen::SetResolution(1080, 1920);
        auto canvasGo = GameObject::Create("Canvas", std::make_unique<RectTransform>());
        canvasGo->AddComponent<Canvas>();
        auto scaler = canvasGo->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        Transform* root = canvasGo->transformPtr();

        // A scroll view of 20 rows x 20 cards (image + icon) = 400 images, 100 texts.
        RectTransform* view = Rect_("view", root, {1000, 1400});
        view->owner()->AddComponent<Image>();
        view->owner()->AddComponent<RectMask2D>();
        RectTransform* content = Rect_("content", view, {1000, 4000});
        auto grid = content->owner()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {45, 180};
        grid->spacing = {5, 20};
        auto scroll = view->owner()->AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(content);
        for (int i = 0; i < 200; ++i) {
            RectTransform* card = Rect_("card", content, {45, 180});
            card->owner()->AddComponent<Image>();
            Rect_("icon", card, {40, 40})->owner()->AddComponent<Image>();
            if (i % 2 == 0) {
                auto t = Rect_("name", card, {45, 40})->owner()->AddComponent<Text>();
                t->fontSize = 20;
                t->SetText("Brewling " + std::to_string(i));
                texts.push_back(t);
            }
        }
        // A bar of 100 buttons with labels in a horizontal row.
        RectTransform* bar = Rect_("bar", root, {1080, 200});
        auto row = bar->owner()->AddComponent<HorizontalLayoutGroup>();
        row->spacing = 2;
        for (int i = 0; i < 100; ++i) {
            RectTransform* b = Rect_("button", bar, {8, 100});
            b->owner()->AddComponent<Image>();
            auto t = Rect_("label", b, {60, 30})->owner()->AddComponent<Text>();
            t->fontSize = 24;
            t->SetText("<color=#ffcc00>" + std::to_string(i * 7) + "</color><sprite=2>");
            texts.push_back(t);
        }
        World::Get().Step(); // glyphs rasterised once
    }
    ~Scene() { World::Get().Reset(); }
};

void BM_CanvasLayout(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        Canvas::ForceUpdateCanvases();
    state.counters["graphics"] = static_cast<double>(Graphic::all().size());
}
BENCHMARK(BM_CanvasLayout)->Unit(benchmark::kMillisecond);

void BM_CanvasFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        World::Get().Step();
    benchmark::DoNotOptimize(LastUiDrawList().vertices.size());
    state.counters["vertices"] = static_cast<double>(LastUiDrawList().vertices.size());
    state.counters["commands"] = static_cast<double>(LastUiDrawList().commands.size());
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasFrameAllTextsChange(benchmark::State& state) {
    Scene scene;
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (auto& t : scene.texts)
            t->SetText("Count " + std::to_string(n % 1000));
        World::Get().Step();
    }
}
BENCHMARK(BM_CanvasFrameAllTextsChange)->Unit(benchmark::kMillisecond);

// The same frame drawn through the headless GL backend (software rendering on
// a machine without GPU: the figure includes rasterising the pixels).
void BM_CanvasFrameDrawnHeadless(benchmark::State& state) {
    // Started once for the process: the benchmark library calls this function more than once.
    static const bool started = [] {
        GraphicsOptions o;
        o.backend = GraphicsBackend::Headless;
        o.width = 540;
        o.height = 960;
        return Graphics::Initialize(o) && Graphics::backend() == GraphicsBackend::Headless;
    }();
    if (!started) {
        state.SkipWithError("no headless GL");
        return;
    }
    Scene scene;
    for (auto _ : state)
        World::Get().Step();
}
BENCHMARK(BM_CanvasFrameDrawnHeadless)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
