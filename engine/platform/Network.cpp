/*
 * Holds one process-wide flag, true until set; being atomic, it can be read and switched from
 * different threads.
 */
#include "engine/platform/Network.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<bool> reachable{true};
}

bool Network::internetReachable() {
    return reachable.load();
}
void Network::SetInternetReachable(bool value) {
    reachable.store(value);
}

} // namespace engine
