#pragma once

namespace engine {

// Whether the internet can be reached. The desktop build has no reliable cheap
// test, so it reports reachable unless told otherwise (--offline, or a test).
class Network {
public:
    static bool internetReachable();
    static void SetInternetReachable(bool reachable);
};

} // namespace engine
