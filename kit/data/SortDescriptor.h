#pragma once

#include "kit/data/KeyValueCoding.h"
#include "kit/data/Object.h"
#include "kit/data/RecordWalk.h"

#include <QList>
#include <QString>

#include <QVariant>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace kit::data {

// One sort key. Values compare as compareValues() does (absent first when ascending).
struct SortDescriptor {
    QString keyPath;
    bool ascending = true;

    // -1, 0 or 1.
    int compare(const KeyValueCoding& a, const KeyValueCoding& b) const;
};

// Stable sort by the descriptors in order; a strict ordering, so equal elements keep their order.
template <typename T> // T is a pointer to something KeyValueCoding
void sortStable(QList<T>& items, const QList<SortDescriptor>& descriptors);

// Compares two objects by a list of descriptors: -1, 0 or 1.
int compareBy(const QList<SortDescriptor>& descriptors, const KeyValueCoding& a, const KeyValueCoding& b);

// Order of the values of two descriptors' keys, each read once beforehand.
int compareKeys(const QList<SortDescriptor>& descriptors, const QVariant* a, const QVariant* b);
// The same, comparing the keys marked in `textsOnly` (texts or absent) as texts.
int compareKeys(const QList<SortDescriptor>& descriptors, const char* textsOnly, const QVariant* a,
                const QVariant* b);

class KeyReader;

// The sort keys of many objects, read once each: a record's stored key where the record keeps it
// (a date as its instant), anything else through its key path.
class SortKeys {
public:
    explicit SortKeys(const QList<SortDescriptor>& descriptors);
    ~SortKeys();
    SortKeys(const SortKeys&) = delete;
    SortKeys& operator=(const SortKeys&) = delete;

    QVariant read(const KeyValueCoding& object, qsizetype descriptor) const;

private:
    const QList<SortDescriptor>& descriptors_;
    std::vector<std::unique_ptr<KeyReader>> readers_; // null for a key path of several keys or an operator
};

template <typename T> void sortStable(QList<T>& items, const QList<SortDescriptor>& descriptors) {
    if (descriptors.isEmpty() || items.size() < 2) return;
    // Every key is read once: reading through a key path costs far more than comparing two values.
    const qsizetype count = items.size();
    const qsizetype width = descriptors.size();
    std::vector<QVariant> keys(size_t(count * width));
    const SortKeys reader(descriptors);
    const auto readKeys = [&](qsizetype i) {
        for (qsizetype j = 0; j < width; ++j)
            keys[size_t(i * width + j)] = reader.read(*items[i], j);
    };
    if constexpr (std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        qsizetype i = 0;
        forEachRecord(items, [&](const Object*) { readKeys(i++); });
    } else {
        for (qsizetype i = 0; i < count; ++i)
            readKeys(i);
    }
    // A key whose values are all texts (or absent) is compared as texts, without asking each value
    // its kind again at every comparison.
    std::vector<char> textsOnly(size_t(width), 1);
    for (size_t k = 0; k < keys.size(); ++k)
        textsOnly[k % size_t(width)] &= char(keys[k].isNull() || keys[k].typeId() == QMetaType::QString);
    std::vector<qsizetype> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return compareKeys(descriptors, textsOnly.data(), &keys[size_t(a * width)],
                           &keys[size_t(b * width)]) < 0;
    });
    QList<T> sorted;
    sorted.reserve(count);
    for (qsizetype i : order)
        sorted.append(items[i]);
    items = std::move(sorted);
}

} // namespace kit::data
