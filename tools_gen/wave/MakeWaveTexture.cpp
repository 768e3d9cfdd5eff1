// Bakes the wave texture of each named template (a BuildWaveTexture on its
// root) and saves it as a PNG under Resources/:
//   cmake --build <build> --target brew_make_wave && <build>/tools_gen/wave/brew_make_wave
//   [Tools/LiquidWave ...]
// Names are template paths under Resources/ without ".json". Commit the PNGs.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "engine/serial/Resources.h"
#include "framework/GameTypes.h"
#include "minigames/BuildWaveTexture.h"

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
        names.emplace_back(argv[i]);
    if (names.empty()) names.emplace_back("Tools/LiquidWave");

    engine::Install(RegisterGameTypes);
    engine::Application::SetPlaying(false);
    int failures = 0;
    for (const std::string& name : names) {
        auto obj = engine::Resources::LoadTemplate(name);
        auto baker = obj ? obj->GetComponent<BuildWaveTexture>() : engine::Ref<BuildWaveTexture>();
        if (!baker) {
            std::fprintf(stderr, "%s: no template with a BuildWaveTexture\n", name.c_str());
            ++failures;
            continue;
        }
        baker->MakeTexture();
        const std::string saved = baker->SaveTexture();
        if (saved.empty()) {
            std::fprintf(stderr, "%s: not saved (is there a folder \"%s\" under %s?)\n", name.c_str(),
                         baker->path.c_str(), engine::Resources::Root().c_str());
            ++failures;
            continue;
        }
        std::printf("%s -> %s\n", name.c_str(), saved.c_str());
    }
    engine::World::Get().Reset();
    return failures == 0 ? 0 : 1;
}
