#pragma once

#include "kit/data/KeyValueCoding.h"

#include <QList>
#include <QString>

#include <algorithm>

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

template <typename T> void sortStable(QList<T>& items, const QList<SortDescriptor>& descriptors) {
    if (descriptors.isEmpty()) return;
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return compareBy(descriptors, *a, *b) < 0; });
}

} // namespace kit::data
