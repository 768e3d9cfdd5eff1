#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Starts a program from an argument vector (argv[0] is looked up on PATH) and
// reports whether it started. Never goes through a shell.
using ProcessSpawner = std::function<bool(const std::vector<std::string>& argv)>;

// Opens a web page in the system's browser. Only http and https addresses of
// printable characters are accepted; anything else is refused with the warning
// "OpenURL refused: ..." and nothing is started. The address is handed to the
// launcher as one argument, so characters a shell would act on stay inert.
// True when the launcher was started.
bool OpenURL(const std::string& url);

// Whether OpenURL would accept the address.
bool IsOpenableUrl(const std::string& url);

// Tests put a recorder here instead of launching a browser; an empty function
// restores the default (xdg-open through posix_spawnp, or a log line without it).
void SetUrlSpawner(ProcessSpawner spawner);

} // namespace engine
