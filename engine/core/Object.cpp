/*
 * Numbers objects from 1 and points each one's control block at it until destruction.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

Object::Object() : instanceId(nextInstanceId++), controlBlock(std::make_shared<ObjectControl>()) {
    controlBlock->target = this;
}

Object::~Object() { controlBlock->target = nullptr; }

} // namespace engine
