/*
 * Keeps at most one reading in a slot shared between threads: Start() fills it and launches the
 * parse, while Take() and Forget() empty it. The mutex covers only the swap of the slot; waiting
 * for a parse happens outside it.
 */
#include "garden/GardenReadAhead.h"

#include <future>
#include <mutex>
#include <memory>
#include <utility>

#include "engine/serial/Json.h"
#include "garden/GardenController.h"

namespace {
// The world and source text stay beside the future so that Take() can tell whether the result
// still answers its question.
struct Reading {
    int world = -1;
    std::shared_ptr<const std::string> source;
    std::future<std::optional<GardenGrid>> record;
};
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}
// Under Guard().
std::unique_ptr<Reading>& Current() {
    static std::unique_ptr<Reading> reading;
    return reading;
}
// Moving out leaves the slot null, so of two callers only one gets the reading and waits on it.
std::unique_ptr<Reading> TakeCurrent() {
    const std::lock_guard lock(Guard());
    return std::move(Current());
}

// As the frame reads it, without its messages: a text that does not read is
// read again by the frame, which says why.
std::optional<GardenGrid> ReadQuietly(std::shared_ptr<const std::string> text) {
    if (text->empty()) return std::nullopt;
    GardenGrid read;
    engine::JsonReader reader{"gardenGrid"};
    if (!engine::ReadText(*text, &read, engine::FieldTypeOf<GardenGrid>(), reader)) return std::nullopt;
    return read;
}
} // namespace

void GardenReadAhead::Start(int world) {
    Start(world, std::make_shared<const std::string>(GardenController::SavedWorldText(world)));
}

void GardenReadAhead::Start(int world, std::shared_ptr<const std::string> text) {
    if (!text || text->empty()) return Forget();
    auto reading = std::make_unique<Reading>();
    reading->world = world;
    reading->source = std::move(text);
    // The thread holds its own share of the text, so the string lives as long as the parse needs
    // it.
    reading->record = std::async(std::launch::async, ReadQuietly, reading->source);
    std::unique_ptr<Reading> before;
    {
        const std::lock_guard lock(Guard());
        before = std::move(Current());
        Current() = std::move(reading);
    }
    // Waited for after the lock is released, so a slow older parse does not block others from the
    // slot.
    if (before && before->record.valid()) before->record.wait();
}

std::optional<GardenGrid> GardenReadAhead::Take(int world, const std::string& text) {
    std::unique_ptr<Reading> reading = TakeCurrent();
    if (!reading || !reading->record.valid()) return std::nullopt;
    // The result is collected before the match is checked: a reading for world 2 asked for as
    // world 3 is waited for, then dropped.
    std::optional<GardenGrid> record = reading->record.get();
    if (reading->world != world || *reading->source != text) return std::nullopt;
    return record;
}

void GardenReadAhead::Forget() {
    std::unique_ptr<Reading> reading = TakeCurrent();
    if (reading && reading->record.valid()) reading->record.wait();
}
