#pragma once

#include "kit/data/KeyValueCoding.h"

#include <QList>
#include <QString>

#include <QVariant>

#include <algorithm>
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

template <typename T> void sortStable(QList<T>& items, const QList<SortDescriptor>& descriptors) {
    if (descriptors.isEmpty() || items.size() < 2) return;
    // Every key is read once: reading through a key path costs far more than comparing two values.
    const qsizetype count = items.size();
    const qsizetype width = descriptors.size();
    std::vector<QVariant> keys(size_t(count * width));
    for (qsizetype i = 0; i < count; ++i)
        for (qsizetype j = 0; j < width; ++j)
            keys[size_t(i * width + j)] = items[i]->valueForKeyPath(descriptors[j].keyPath);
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
