// Any text read as a saved garden world: it is repaired into a sound world
// (a second repair finds nothing, and it writes and reads back the same), and
// that world is built the way the garden builds it headless: walkability from
// its sites, reachable sites and paths for every Brewling, the flood fill of
// the open ground.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzRecords.h"
#include "garden/GardenGrid.h"
#include "garden/GardenGridPathFinding.h"

using PF = GardenGridPathFinding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto world = GardenGrid::FromJson(text, "fuzz");
    if (!world) return 0;
    if (world->Repair("fuzz again") != 0) std::abort();
    const std::string once = world->ToJson();
    auto again = GardenGrid::FromJson(once, "fuzz reread");
    if (!again || again->ToJson() != once) std::abort();

    // Every cell a site stands on blocks the way, as a site of the world would.
    const GardenGrid& g = *world;
    PF::currentWorld = [&g] {
        PF::WorldView v;
        v.width = g.width;
        v.height = g.height;
        v.site = [&g](int x, int y) {
            const auto* cell = g.GetCell(x, y);
            if (!cell) std::abort(); // the repair promised every cell
            return cell->cellType == GardenGrid::CellType::Empty ? -1 : 0;
        };
        return v;
    };
    PF::GetWalkableArea();
    for (const auto& b : g.brewlings) {
        for (auto c : PF::GetAccessablePositions(b.position, false))
            if (!g.IsInsideGrid(c)) std::abort();
        std::vector<PF::Cell> path;
        if (PF::GetPath(b.position, b.poiPosition, path, false)) {
            if (path.front() != b.position || path.back() != b.poiPosition) std::abort();
            for (std::size_t i = 1; i < path.size(); ++i) {
                const auto d = path[i] - path[i - 1];
                if (std::abs(d.x) > 1 || std::abs(d.y) > 1 || !g.IsInsideGrid(path[i])) std::abort();
            }
        }
    }
    std::vector<PF::Cell> open;
    PF::GetEmptyNeighbors({0, 0}, open);
    PF::currentWorld = nullptr;
    return 0;
}
