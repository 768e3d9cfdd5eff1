/*
 * Settles where saved data lives, from the command line, the environment or a fallback in the
 * working folder. DataDirArgument extracts the option's text, and ChooseDataFolder takes that
 * text, empty meaning not given, and returns a path even if the folder could not be created.
 */
#include "engine/storage/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to the caller, so both fall through to the
    // next choice.
    return value ? std::string(value) : std::string();
}
} // namespace

std::string ChooseDataFolder(std::string_view commandLineValue) {
    std::filesystem::path folder;
    if (!commandLineValue.empty()) {
        folder = std::string(commandLineValue);
    } else if (std::string fromEnv = Env("BREW_DATA_DIR"); !fromEnv.empty()) {
        folder = fromEnv;
    } else if (std::string xdg = Env("XDG_DATA_HOME");
               !xdg.empty() && std::filesystem::path(xdg).is_absolute()) {
        // Relative XDG values are invalid by definition and are ignored.
        folder = std::filesystem::path(xdg) / "brewlings";
    } else if (std::string home = Env("HOME"); !home.empty()) {
        folder = std::filesystem::path(home) / ".local" / "share" / "brewlings";
    } else {
        folder = std::filesystem::current_path() / "brewlings-data";
        Log::Warning("No home folder; saving under " + folder.string());
    }

    std::error_code ec;
    // Made absolute so that a later change of working folder does not move the data. With /home/me
    // as the working folder, "a/../saves" becomes "/home/me/saves". If this fails, the path is
    // kept as given.
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (!ec) folder = absolute.lexically_normal();
    // This call sets ec anew, so a failure to make the path absolute is not reported as a failure
    // to create it.
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        Log::Error("Cannot create the data folder " + folder.string() +
                   (ec ? ": " + ec.message() : std::string()));
    // The size test below keeps the root folder "/" from becoming an empty string.
    std::string result = folder.string();
    // No trailing separator: callers append "/name".
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string DataDirArgument(int argc, const char* const* argv) {
    constexpr std::string_view option = "--data-dir";
    // Skips the program name; the first match wins.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // As the last argument the bare option has no value to take; it then fails the test below
        // too and is ignored.
        if (arg == option && i + 1 < argc && argv[i + 1]) return argv[i + 1];
        // The character after the option must be '=', so "--data-dirs=x" does not match.
        // "--data-dir=" gives an empty value, the same as no option.
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=')
            return std::string(arg.substr(option.size() + 1));
    }
    return {};
}

} // namespace engine
