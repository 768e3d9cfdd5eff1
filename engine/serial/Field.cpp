/*
 * Gathers a record's fields into a list by running its visit function with a visitor that stores
 * each Field it receives.
 */
#include "engine/serial/Field.h"

namespace engine {
namespace {
class Collector : public FieldVisitor {
public:
    explicit Collector(std::vector<Field>& out) : fields(out) {}
    void Visit(const Field& f) override { fields.push_back(f); }

private:
    std::vector<Field>& fields;
};
} // namespace

std::vector<Field> CollectFields(void* record, void (*visit)(void*, FieldVisitor&)) {
    std::vector<Field> out;
    // FieldType sets visit only for records, so other types give an empty list.
    if (!record || !visit) return out;
    Collector c(out);
    visit(record, c);
    return out;
}

} // namespace engine
