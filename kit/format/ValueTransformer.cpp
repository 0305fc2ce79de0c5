/*
 * Keeps one process-wide table of shared transformers by name, with a single mutex guarding both
 * registration and lookup; registering null removes the name.
 */
#include "kit/format/ValueTransformer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace kit {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<const ValueTransformer>> transformers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer,
                                           const QString& name) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (transformer)
        r.transformers.insert(name, std::move(transformer));
    else
        r.transformers.remove(name);
}

// The lock covers only the lookup. The pointer stays valid while the registry or another owner
// holds the transformer, so fetch it again after its name is replaced.
const ValueTransformer* ValueTransformer::valueTransformerForName(const QString& name) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.transformers.constFind(name);
    return it == r.transformers.constEnd() ? nullptr : it->get();
}

} // namespace kit
