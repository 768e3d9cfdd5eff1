/*
 * Ignores SIGXFSZ for the whole process, a setting that programs started later inherit.
 */
#include "engine/platform/FileSizeLimit.h"

#include <csignal>

namespace engine {

void WritesPastTheFileSizeLimitFail() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace engine
