#pragma once
// The sites of the world on show that a Brewling could be sent to now (ready
// for work and free), kept by priority and in scan order from look to look,
// so that a look searches the sites that offer work instead of every site of
// the world.
//
// The sets follow the world through notices rather than by being made again:
// a site whose record is handed out (GardenPOI::baseData, which is how every
// site and caller changes it), a cell whose site is placed, bound or removed,
// and a cell that a Brewling starts or stops walking to or working at (seen
// by comparing each Brewling with how the last look left it) is asked again,
// with every cell of its footprint, before the next look. Everything else a
// look takes from the world as it stands: the walkable area, and whether a
// kept site is still there.
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

class GardenController;
class GardenBrewling;
class GardenPOI;

class GardenPOIIndex {
public:
    using Cell = engine::Vector2Int;

    explicit GardenPOIIndex(GardenController& garden) : garden(garden) {}
    GardenPOIIndex(const GardenPOIIndex&) = delete;
    GardenPOIIndex& operator=(const GardenPOIIndex&) = delete;

    // The site on the cell (and the rest of its footprint) may have changed:
    // the next look asks it again.
    void Touch(Cell cell);
    // Every cell again, as for a world made anew.
    void Forget() { width = height = -1; }
    // The same, from a site handing out its record, unless the sets are
    // being brought up to date (the reads that does change nothing).
    void RecordUsed(Cell cell) {
        if (quiet == 0) Touch(cell);
    }
    // While one is held, records handed out are only read.
    class ReadOnly {
    public:
        explicit ReadOnly(GardenPOIIndex& index) : index(index) { ++index.quiet; }
        ~ReadOnly() { --index.quiet; }
        ReadOnly(const ReadOnly&) = delete;
        ReadOnly& operator=(const ReadOnly&) = delete;

    private:
        GardenPOIIndex& index;
    };

    // One look: brings the sets up to date and, while it lasts, answers who
    // works where from what it saw of the Brewlings.
    class Look {
    public:
        explicit Look(GardenPOIIndex& index);
        ~Look();
        Look(const Look&) = delete;
        Look& operator=(const Look&) = delete;

    private:
        GardenPOIIndex& index;
        ReadOnly reading;
    };
    bool Looking() const { return looks > 0; }
    // Once a frame: the sets are brought up to date, so that the frame's first
    // look pays only for what changed since, and a world just set up is taken
    // in before any look rather than by the first.
    void KeepUp() { Look look(*this); }

    // The grid distance of two cells, as every work choice compares it.
    static float GridDistance(Cell a, Cell b);

    // Within a look: the first Brewling of the garden's list walking to or
    // working at the cell, or none.
    engine::Ref<GardenBrewling> WorkerAt(Cell cell) const;
    // Within a look: the site a Brewling on `from`, in walkable area
    // `region`, is sent to: the first of the highest priority decides
    // whether the nearest shrub of the most wanted kind or the nearest site
    // of that priority is chosen, ties to the first in scan order.
    engine::Ref<GardenPOI> Choose(Cell from, int region);
    // Within a look: the free ready site of the area nearest to a point in
    // grid units, whatever its priority, ties to the first in scan order.
    engine::Ref<GardenPOI> NearestTo(engine::Vector2 point, int region);

private:
    struct Entry {
        std::uint32_t index = 0; // the cell, x outer: its place in scan order
        Cell at{0, 0};           // the site record's own cell
        bool isShrub = false;
        bool hasKind = false;
        int kind = 0;
    };
    static constexpr int kNone = std::numeric_limits<int>::min();

    GardenController& garden;
    int quiet = 0;
    int looks = 0;
    // The world the sets were made for: its size and the length of its site table.
    int width = -1, height = -1;
    std::size_t poisFor = 0;
    // Highest priority first; each set in scan order.
    std::map<int, std::vector<Entry>, std::greater<int>> byPriority;
    // Per cell: the set it is kept in (kNone for none), whether it waits to be
    // asked again, and when it was last asked.
    std::vector<int> keptIn;
    std::vector<unsigned char> touched;
    std::vector<std::uint32_t> askedIn;
    std::uint32_t round = 0;
    std::vector<std::uint32_t> waiting;
    // Each Brewling of the list as the last look saw it, and per cell the
    // first of them walking to or working at it.
    std::vector<const GardenBrewling*> seenWho;
    std::vector<std::int32_t> seenCell;
    std::vector<std::int32_t> firstAt;
    std::vector<std::uint32_t> firstAtTaken;
    // Shrub priorities by kind, worked out once per look.
    std::vector<int> kindPriority;

    void Refresh();
    void Remake();
    void SeeBrewlings();
    void AskGroup(std::uint32_t index);
    void Ask(std::uint32_t index);
    void Drop(std::uint32_t index);
    bool Usable(const Entry& e, int region, bool bySiteCell) const;
    int KindPriority(const Entry& e);
    std::uint32_t IndexOf(Cell c) const {
        return static_cast<std::uint32_t>(c.x) * static_cast<std::uint32_t>(height) + static_cast<std::uint32_t>(c.y);
    }
    bool Inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; }
};
