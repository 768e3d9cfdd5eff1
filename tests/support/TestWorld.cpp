/*
 * Puts the state that the whole process shares (world, clock, screen, log sink, data folder) into
 * a known condition for one test and clears it up afterwards. The `log` member is built before the
 * TestWorld constructor's body and destroyed after the destructor's body, so it also captures what
 * set-up and tear-down log.
 */
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/storage/KeyValueStore.h"

namespace testing_support {

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay at its address while it is installed.
    // Captures that overlap have to end in reverse order, because each puts back the sink it
    // found.
    previous = engine::Log::SetSink([this](engine::LogLevel level, const std::string& text) {
        captured.push_back({level, text});
    });
}

LogCapture::~LogCapture() { engine::Log::SetSink(std::move(previous)); }

bool LogCapture::Contains(const std::string& fragment) const { return CountContaining(fragment) > 0; }

int LogCapture::Count(engine::LogLevel level) const {
    int n = 0;
    for (auto& l : captured) n += l.level == level;
    return n;
}

int LogCapture::CountContaining(const std::string& fragment) const {
    int n = 0;
    for (auto& l : captured) n += l.text.find(fragment) != std::string::npos;
    return n;
}

std::string LogCapture::Dump() const {
    std::ostringstream out;
    for (auto& l : captured) out << static_cast<int>(l.level) << ": " << l.text << "\n";
    return out.str();
}

TestWorld::TestWorld(float frameDelta) {
    InstallForTests();
    engine::World::Get().Reset();
    ForgetProcessStateForTests();
    // Without a device the screen is the phone's, whatever size an earlier
    // test gave it; a test that drew set its device's size itself.
    if (!engine::RenderSystem::Get().device()) {
        const engine::GraphicsOptions phone;
        engine::Screen::SetResolution(phone.width, phone.height);
        engine::Screen::ClearSafeArea();
    }
    engine::World::Get().SetFixedFrameDelta(frameDelta);
    engine::WallClock::Set(engine::DateTime::FromDate(2026, 1, 1, 12, 0, 0));
    engine::Application::SetPlaying(true);
    engine::Application::ClearQuitRequest();
    std::string templ = (std::filesystem::temp_directory_path() / "brewtest-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in templ and returns null on failure;
    // dataDir then stays empty and the destructor removes nothing.
    if (char* made = mkdtemp(templ.data())) dataDir = made;
    engine::Application::SetPersistentDataPath(dataDir);
}

TestWorld::~TestWorld() {
    engine::World::Get().Reset();
    ForgetProcessStateForTests();
    // A store a test pointed at a file of its own is let go with the world.
    engine::SaveStore::Close();
    engine::WallClock::UseSystemClock();
    engine::WallClock::KeepUtcOffset(std::nullopt);
    engine::Application::SetPlaying(true);
    // With an error code, a folder that cannot be removed is passed over instead of throwing out
    // of the destructor.
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
}

} // namespace testing_support
