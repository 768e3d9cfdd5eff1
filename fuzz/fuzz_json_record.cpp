// Any text read as a saved record: never a crash, never a half-filled record,
// and whatever reads back well writes and reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/serial/Json.h"
#include "fuzz/FuzzRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    fuzz::Garden world;
    world.inventory._rocks = 77;
    const std::string before = engine::ToJson(world);
    if (!engine::FromJson(text, world, "fuzz")) {
        if (engine::ToJson(world) != before) std::abort(); // a failed read touched the target
    } else {
        const std::string once = engine::ToJson(world);
        fuzz::Garden viaDocument; // the document writer must say the same thing
        if (!engine::FromJsonValue(engine::ToJsonValue(world), viaDocument, "fuzz document")) std::abort();
        if (engine::ToJson(viaDocument) != once) std::abort();
        fuzz::Garden again;
        if (!engine::FromJson(once, again, "fuzz again")) std::abort();
        if (engine::ToJson(again) != once) std::abort();
    }

    // The document path, and the nested record kept as text in every cell.
    if (auto doc = engine::ParseJson(text, "fuzz")) {
        fuzz::Garden viaDocument;
        if (engine::FromJsonValue(*doc, viaDocument, "fuzz")) {
            for (auto& column : viaDocument.grid)
                for (auto& cell : column.column) {
                    fuzz::Site site;
                    engine::FromJson(cell.data, site, "cell");
                }
        }
    }
    fuzz::Site site;
    engine::FromJson(text, site, "site");
    return 0;
}
