#include "garden/GardenReadAhead.h"

#include <future>
#include <memory>
#include <utility>

#include "engine/serial/Json.h"
#include "garden/GardenController.h"

namespace {
struct Reading {
    int world = -1;
    std::string source;
    std::future<std::optional<GardenGrid>> record;
};
std::unique_ptr<Reading>& Current() {
    static std::unique_ptr<Reading> reading;
    return reading;
}

// As the frame reads it, without its messages: a text that does not read is
// read again by the frame, which says why.
std::optional<GardenGrid> ReadQuietly(const std::string* text) {
    if (text->empty()) return std::nullopt;
    GardenGrid read;
    engine::JsonReader reader{"gardenGrid"};
    if (!engine::ReadText(*text, &read, engine::FieldTypeOf<GardenGrid>(), reader)) return std::nullopt;
    return read;
}
} // namespace

void GardenReadAhead::Start(int world) {
    Forget();
    auto reading = std::make_unique<Reading>();
    reading->world = world;
    reading->source = GardenController::SavedWorldText(world);
    if (reading->source.empty()) return;
    // The thread reads the copy held here, which outlives it.
    reading->record = std::async(std::launch::async, ReadQuietly, &reading->source);
    Current() = std::move(reading);
}

std::optional<GardenGrid> GardenReadAhead::Take(int world, const std::string& text) {
    std::unique_ptr<Reading> reading = std::move(Current());
    if (!reading || !reading->record.valid()) return std::nullopt;
    std::optional<GardenGrid> record = reading->record.get();
    if (reading->world != world || reading->source != text) return std::nullopt;
    return record;
}

void GardenReadAhead::Forget() {
    std::unique_ptr<Reading> reading = std::move(Current());
    if (reading && reading->record.valid()) reading->record.wait();
}
