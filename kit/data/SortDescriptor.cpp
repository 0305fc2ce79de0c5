#include "kit/data/SortDescriptor.h"

#include "kit/data/Predicate.h"

namespace kit::data {

int SortDescriptor::compare(const KeyValueCoding& a, const KeyValueCoding& b) const {
    const int order = compareValues(a.valueForKeyPath(keyPath), b.valueForKeyPath(keyPath));
    return ascending ? order : -order;
}

int compareBy(const QList<SortDescriptor>& descriptors, const KeyValueCoding& a, const KeyValueCoding& b) {
    for (const SortDescriptor& descriptor : descriptors) {
        if (const int order = descriptor.compare(a, b)) return order;
    }
    return 0;
}

int compareKeys(const QList<SortDescriptor>& descriptors, const QVariant* a, const QVariant* b) {
    for (qsizetype j = 0; j < descriptors.size(); ++j) {
        const int order = compareValues(a[j], b[j]);
        if (order) return descriptors[j].ascending ? order : -order;
    }
    return 0;
}

} // namespace kit::data
