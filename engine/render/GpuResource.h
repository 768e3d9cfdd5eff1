#pragma once
// The backend's side of an asset (buffers, textures, programs). Assets hold one
// opaquely and never look inside; the backend that made it frees it, and leaves
// it alone once its device is gone.
#include <cstdint>
#include <memory>

namespace engine {

struct GpuResource {
    virtual ~GpuResource() = default;
};

struct GpuSlot {
    std::unique_ptr<GpuResource> resource;
    std::uint64_t uploadedVersion = 0;
    void Reset() {
        resource.reset();
        uploadedVersion = 0;
    }
};

} // namespace engine
