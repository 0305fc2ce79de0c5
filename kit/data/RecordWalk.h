#pragma once

#include <QtGlobal>

namespace kit::data {

// Calls `visit` for each record in order, having asked for each record's memory a few records ahead
// of its turn: the records of a large store lie apart in memory, and a loop over many of them
// otherwise waits on each in turn.
template <typename Records, typename Visit> void forEachRecord(const Records& records, Visit&& visit) {
    constexpr qsizetype kPlaceAhead = 16, kValuesAhead = 8;
    const qsizetype count = records.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i + kPlaceAhead < count) records[i + kPlaceAhead]->prefetch();
        if (i + kValuesAhead < count) records[i + kValuesAhead]->prefetchValues();
        visit(records[i]);
    }
}

} // namespace kit::data
