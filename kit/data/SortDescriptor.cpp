/*
 * Orders objects by a list of descriptors, where the first one that finds a difference decides and
 * 0 means that all of them tie. The comparison works either on the objects, reading values each
 * time, or on rows of values that SortKeys read beforehand, one value per descriptor in the same
 * order.
 */
#include "kit/data/SortDescriptor.h"

#include "kit/data/KeyReader.h"
#include "kit/data/Predicate.h"

namespace kit::data {

int SortDescriptor::compare(const KeyValueCoding& a, const KeyValueCoding& b) const {
    const int order = compareValues(a.valueForKeyPath(keyPath), b.valueForKeyPath(keyPath));
    // Negating reverses the whole order, so absent values come last when descending.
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

namespace {

// As compareValues() orders two values that are texts or absent.
int compareTexts(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // The casts read the stored value as a QString without checking its type, so `textsOnly` may
    // mark a key only if its value is text or absent in every row.
    const int c =
        static_cast<const QString*>(a.constData())->compare(*static_cast<const QString*>(b.constData()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int compareKeys(const QList<SortDescriptor>& descriptors, const char* textsOnly, const QVariant* a,
                const QVariant* b) {
    for (qsizetype j = 0; j < descriptors.size(); ++j) {
        const int order = textsOnly[j] ? compareTexts(a[j], b[j]) : compareValues(a[j], b[j]);
        if (order) return descriptors[j].ascending ? order : -order;
    }
    return 0;
}

// Keeps a reference to the list, which must outlive this object. "name" gets a reader, while
// "owner.name" gets null and is read by key path.
SortKeys::SortKeys(const QList<SortDescriptor>& descriptors)
    : descriptors_(descriptors) {
    for (const SortDescriptor& descriptor : descriptors)
        readers_.push_back(descriptor.keyPath.contains(u'.') || descriptor.keyPath.startsWith(u'@')
                               ? nullptr
                               : std::make_unique<KeyReader>(descriptor.keyPath));
}

// Defined here because the header only declares KeyReader, and deleting the readers needs the
// complete type.
SortKeys::~SortKeys() = default;

QVariant SortKeys::read(const KeyValueCoding& object, qsizetype descriptor) const {
    const KeyReader* reader = readers_[size_t(descriptor)].get();
    const Object* record = reader ? object.asRecord() : nullptr;
    return record ? reader->readToCompare(*record) : object.valueForKeyPath(descriptors_[descriptor].keyPath);
}

} // namespace kit::data
