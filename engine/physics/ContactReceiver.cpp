/*
 * Keeps a count of live receivers in one file-wide integer: constructing or copying one adds to it
 * and destroying one takes away.
 */
#include "engine/physics/ContactReceiver.h"

namespace engine {
namespace {
int receivers = 0;
}

ContactReceiver::ContactReceiver() { ++receivers; }
ContactReceiver::ContactReceiver(const ContactReceiver&) { ++receivers; }
ContactReceiver::~ContactReceiver() { --receivers; }
int ContactReceiver::liveCount() { return receivers; }

} // namespace engine
