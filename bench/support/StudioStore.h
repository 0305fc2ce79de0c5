#pragma once

#include "kit/data/Object.h"

namespace kit::data {
class Context;
}

namespace bench_support {

// Inserts the records of a studio: `artworks` artworks and, when `full`, the 5,000 contacts,
// 1,000 collections, 10,000 documents with 30,000 lines and 10,000 payments of a studio of some
// years (otherwise a handful of contacts and collections). Record numbers start at `firstRecordId`.
void fillStudio(kit::data::Context& context, int artworks, bool full, int firstRecordId = 1);

// The context's artworks in the order of their record numbers.
kit::data::ObjectList artworksInOrder(kit::data::Context& context);

} // namespace bench_support
