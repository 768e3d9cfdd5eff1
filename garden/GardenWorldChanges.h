#pragma once
// What finished work changed in a saved garden world since its text was last
// written whole: the changed cells, Brewlings and decorations and the rock
// and wood stock, each the same JSON as that part of the world's text, all
// of one piece of work in one row. Finished work commits its row with its
// reward in one transaction, so its cost follows what the work changed, not
// the size of the world; the world's full save writes the text and takes the
// rows away in one transaction again. A start reads the text and lays the
// rows over it in the order they were written.
//
// A row is laid whole or not at all: a site's change and the reward it paid
// stand or go together. A row that does not read, or that would leave the
// world needing repairs, is kept aside with every row after it (each was
// written over the world it left). Earlier builds wrote one row per record;
// those are laid, or kept aside, as one piece of work before the rest.
//
// The rows name the text they belong to (a hash of it), so rows left beside
// a text written by something else (an older build, a reset) are not laid
// over a world they do not describe: they are logged and kept aside.
#include <optional>
#include <string>
#include <vector>

#include "garden/GardenGrid.h"

class GardenWorldChanges {
public:
    // The stored keys of world `world` (0 or 1) begin with this.
    static std::string Prefix(int world);
    // Where rows that could not be laid over their world are kept.
    static std::string AsideKey(int world);

    // What one piece of work changed.
    struct Records {
        std::vector<GardenGrid::CellData> cells;
        std::vector<GardenGrid::BrewlingData> brewlings;
        // None, or the stock after the work.
        std::vector<GardenGrid::Inventory> inventory;
        std::vector<GardenGrid::Decoration> decorations;
        void VisitFields(engine::FieldVisitor& v) {
            v("cells", cells);
            v("brewlings", brewlings);
            v("inventory", inventory);
            v("decorations", decorations);
        }
    };

    // The records of one piece of finished work, gathered, then written as one row.
    class Work {
    public:
        explicit Work(int world) : world(world) {}
        void Cell(const GardenGrid::CellData& cell) { records.cells.push_back(cell); }
        void Brewling(const GardenGrid::BrewlingData& record) { records.brewlings.push_back(record); }
        void Inventory(const GardenGrid::Inventory& inventory) { records.inventory = {inventory}; }
        void Decoration(const GardenGrid::Decoration& decoration) { records.decorations.push_back(decoration); }
        // The row, after the rows written before it.
        void Write() const;

    private:
        int world;
        Records records;
    };

    // Whether the store holds rows of the world.
    static bool Any(int world);
    // Lays the world's rows over `grid`, read from `text`; answers how many
    // records were laid. With no grid (the text did not read) or rows of
    // another text, nothing is laid and the rows are kept aside, logged. With
    // `maxStamina`, `grid` is a repaired world, and a row that would need a
    // repair (of a Brewling's stamina against that bound, among the rest) is
    // damaged. Records that name no saved Brewling, or a decoration outside
    // the world, are left out of their row and kept aside; those of the
    // Brewlings `leaving` the list just now are laid, for the caller to take out.
    static int ApplyTo(int world, const std::string& text, GardenGrid* grid,
                       std::optional<float> maxStamina = std::nullopt, const std::vector<int>& leaving = {});
    // The world's text was written whole: its rows go, and the text they will
    // belong to is named (as the text is committed).
    static void Clear(int world);
};
