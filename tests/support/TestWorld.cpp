#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Time.h"

namespace testing_support {

LogCapture::LogCapture() {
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
    engine::World::Get().SetFixedFrameDelta(frameDelta);
    engine::WallClock::Set(engine::DateTime::FromDate(2026, 1, 1, 12, 0, 0));
    engine::Application::SetPlaying(true);
    engine::Application::ClearQuitRequest();
    std::string templ = (std::filesystem::temp_directory_path() / "brewtest-XXXXXX").string();
    if (char* made = mkdtemp(templ.data())) dataDir = made;
    engine::Application::SetPersistentDataPath(dataDir);
}

TestWorld::~TestWorld() {
    engine::World::Get().Reset();
    engine::WallClock::UseSystemClock();
    engine::WallClock::KeepUtcOffset(std::nullopt);
    engine::Application::SetPlaying(true);
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
}

} // namespace testing_support
