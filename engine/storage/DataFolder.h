#pragma once
#include <string>
#include <string_view>

namespace engine {

// The folder where saved data and portraits live. The first of these wins:
// the --data-dir option, the environment variable BREW_DATA_DIR, then the
// user's data folder ($XDG_DATA_HOME/brewlings, else ~/.local/share/brewlings).
// The folder is created; a failure is logged and the path returned anyway, so
// the game runs on with its values in memory.
std::string ChooseDataFolder(std::string_view commandLineValue);

// The value of "--data-dir DIR" or "--data-dir=DIR" in an argument vector, or
// empty when the option is absent.
std::string DataDirArgument(int argc, const char* const* argv);

} // namespace engine
