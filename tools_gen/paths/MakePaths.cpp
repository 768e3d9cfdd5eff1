// Runs the design-time rebuild (paths, their makers, 2D objects) on templates
// and writes them back:
//   cmake --build <build> --target brew_make_paths && <build>/tools_gen/paths/brew_make_paths
//   [Tools/SamplePath Tools/Sample2D ...]
// Names are resource paths under Resources/ without ".json".
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TemplateWriter.h"
#include "engine/install/Install.h"
#include "framework/GameTypes.h"
#include "tools/PathTemplateRebuild.h"

#include <fstream>

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
        names.emplace_back(argv[i]);
    // The defaults apply only when no name is given; naming one template leaves the others alone.
    if (names.empty()) names = {"Tools/SamplePath", "Tools/Sample2D"};

    engine::Install(RegisterGameTypes);
    int failures = 0;
    for (const std::string& name : names) {
        auto text = engine::Resources::LoadText(name);
        // Each stage runs only if the one before gave a value, so a failed load, parse or rebuild
        // all end as an empty rebuilt.
        auto json = text ? engine::ParseJson(*text, name) : std::nullopt;
        auto rebuilt = json ? PathTemplateRebuild::Run(*json, name) : std::nullopt;
        std::string file = engine::Resources::Root() + "/" + name + ".json";
        if (!rebuilt) {
            std::fprintf(stderr, "%s: not rebuilt\n", name.c_str());
            ++failures;
            continue;
        }
        // Opening with trunc empties the file at once, so this waits until the rebuild has
        // succeeded; a failure above leaves the old template intact.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "// Rebuilt by tools_gen/paths (brew_make_paths): edit the control points or shapes, then "
               "run it again.\n"
            << engine::DumpJson(*rebuilt, 2) << '\n';
        // A failed open is caught here too, since writing to an unopened stream leaves it in a
        // failed state.
        if (!out) {
            std::fprintf(stderr, "%s: could not write %s\n", name.c_str(), file.c_str());
            ++failures;
            continue;
        }
        std::printf("%s -> %s\n", name.c_str(), file.c_str());
    }
    engine::World::Get().Reset();
    // One bad name out of three still lets the other two be written, but the exit code is 1.
    return failures == 0 ? 0 : 1;
}
