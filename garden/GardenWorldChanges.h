#pragma once
// What finished work changed in a saved garden world since its text was last
// written whole: one small record per changed cell, Brewling and decoration,
// and the rock and wood stock, each the same JSON as that part of the world's
// text. Finished work commits these with its reward in one transaction, so
// its cost follows what the work changed, not the size of the world; the
// world's full save writes the text and takes the records away in one
// transaction again. A start reads the text and lays the records over it.
//
// The records name the text they belong to (a hash of it), so records left
// beside a text written by something else (an older build, a reset) are not
// laid over a world they do not describe: they are logged and kept aside.
#include <cstdint>
#include <string>

#include "garden/GardenGrid.h"

class GardenWorldChanges {
public:
    // The stored keys of world `world` (0 or 1) begin with this.
    static std::string Prefix(int world);
    // Where records that could not be laid over their world are kept.
    static std::string AsideKey(int world);

    static void WriteCell(int world, const GardenGrid::CellData& cell);
    static void WriteBrewling(int world, const GardenGrid::BrewlingData& record);
    // The Brewling has left the world.
    static void WriteBrewlingGone(int world, int brewlingId);
    static void WriteInventory(int world, const GardenGrid::Inventory& inventory);
    static void WriteDecoration(int world, const GardenGrid::Decoration& decoration);

    // Whether the store holds records of the world.
    static bool Any(int world);
    // Lays the world's records over `grid`, read from `text`; answers how many
    // were laid. With no grid (the text did not read) or records of another
    // text, nothing is laid and the records are kept aside, logged.
    static int ApplyTo(int world, const std::string& text, GardenGrid* grid);
    // The world's text was written whole: its records go, and the text they
    // will belong to is named (as the text is committed).
    static void Clear(int world);

    // FNV-1a of the text, the name records give the text they belong to.
    static std::uint64_t Hash(const std::string& text);
};
