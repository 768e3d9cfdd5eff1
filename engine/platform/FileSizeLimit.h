#pragma once

namespace engine {

// A file-size limit (ulimit -f, or a device's quota) would end the process
// with SIGXFSZ at the first write past it. Called once at start-up, this makes
// such a write fail with EFBIG instead, so the saved data's full-disk path
// answers it: a line in the log, the values kept in memory, play going on.
void WritesPastTheFileSizeLimitFail();

} // namespace engine
