/*
 * Gives the serial tests a common starting state and a journal in which creation hooks record what
 * they saw. The setup function registers the test classes and a small material loader, installs
 * the resources and then drops whatever an earlier test left in the cache and the journal.
 */
#include "tests/engine/serial/TestTypes.h"

#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"

namespace serial_test {

// One list is shared by all callers and lives until the program ends, so its lines carry over
// between tests unless it is cleared.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

void Probe::Awake() {
    Journal().push_back(label + ".Awake partner=" + (partner ? partner->label : std::string("none")) +
                        " target=" + (target ? target->name() : std::string("none")) +
                        " children=" + std::to_string(transform()->childCount()));
}

void SetUpSerialTypes() {
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<Probe>();
    TypeRegistry::RegisterDataAsset<TestSettings>();
    TypeRegistry::RegisterDataAsset<TestCatalogue>();
    engine::Assets::RegisterLoader<TestMaterial>([](const std::string& name) -> std::shared_ptr<TestMaterial> {
        // Returning null marks the asset as not found, which is how the tests get a reference that
        // fails to resolve.
        if (name != "Tests/Mat") return nullptr;
        auto m = std::make_shared<TestMaterial>();
        m->shader = "Unlit";
        return m;
    });
    engine::Resources::Install();
    engine::Resources::ClearCache();
    Journal().clear();
}

} // namespace serial_test
