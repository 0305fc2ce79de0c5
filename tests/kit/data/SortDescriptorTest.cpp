/*
 * Checks sorting by descriptors and the value comparison beneath it. The sorting tests build rows
 * that remember their starting position, sort them, and read the positions back, which shows both
 * the order and whether ties moved. The last test drops the rows and compares a mixed set of
 * values with one another, since a sort is only sound if the comparison is consistent across
 * types.
 */
#include "KeyValueRecord.h"

#include "kit/data/Decimal.h"
#include "kit/data/Predicate.h"
#include "kit/data/SortDescriptor.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using kit::data::compareValues;
using kit::data::Decimal;
using kit::data::SortDescriptor;
using kit::data::sortStable;

namespace {

// Records with one value each under "v" (absent when invalid) and their position under "i".
struct Rows {
    // Holding each record through a unique_ptr keeps its address fixed while the vector grows, so
    // the bare pointers in list stay good.
    std::vector<std::unique_ptr<KeyValueRecord>> owned;
    QList<KeyValueRecord*> list;

    explicit Rows(const QVariantList& values) {
        for (const QVariant& value : values) {
            // The size is read before the new record is added, so "i" counts from 0.
            owned.push_back(std::make_unique<KeyValueRecord>(QVariantMap{{"i", qint64(owned.size())}}));
            if (value.isValid()) owned.back()->set("v", value);
            list.append(owned.back().get());
        }
    }

    QList<qint64> order() const {
        QList<qint64> positions;
        for (const KeyValueRecord* r : list)
            positions.append(r->valueForKeyPath("i").toLongLong());
        return positions;
    }
};

TEST(SortDescriptor, TextsSortByCodePointWithAbsentFirstAscendingAndLastDescending) {
    // By code point, B is 66, a is 97, b is 98 and Á is 193, so capitals come before small letters
    // and the accented one comes last. Positions 2, 1, 3, 5, 0, 4 stand for absent, B, a, ab, b,
    // Á.
    Rows rows({"b", "B", QVariant(), "a", "Á", "ab"});
    sortStable(rows.list, {{"v", true}});
    EXPECT_EQ(rows.order(), (QList<qint64>{2, 1, 3, 5, 0, 4}));
    sortStable(rows.list, {{"v", false}});
    EXPECT_EQ(rows.order(), (QList<qint64>{4, 0, 5, 3, 1, 2}));
}

TEST(SortDescriptor, NumbersSortByValueWhateverTheirType) {
    // In order of value these are -3, 0, true as 1, 1.5, 1.75 and 2, with integers, doubles, a
    // Boolean and a decimal mixed.
    Rows rows({qint64(2), 1.5, QVariant::fromValue(Decimal::fromString("1.75")), true, -3, 0.0});
    sortStable(rows.list, {{"v", true}});
    EXPECT_EQ(rows.order(), (QList<qint64>{4, 5, 3, 1, 2, 0}));
}

TEST(SortDescriptor, EqualKeysKeepTheirOrderAndLaterDescriptorsBreakTies) {
    Rows rows({"x", "y", "x", "y", "x"});
    sortStable(rows.list, {{"v", true}});
    EXPECT_EQ(rows.order(), (QList<qint64>{0, 2, 4, 1, 3}));
    // Sorting on "i" downwards as the second key reverses each group of equals: y at 3 and 1, then
    // x at 4, 2 and 0.
    sortStable(rows.list, {{"v", false}, {"i", false}});
    EXPECT_EQ(rows.order(), (QList<qint64>{3, 1, 4, 2, 0}));
}

TEST(SortDescriptor, FollowsKeyPathsThroughRelatedRecords) {
    KeyValueRecord ana{{{"nombreCompleto", "Ana"}}};
    KeyValueRecord bruno{{{"nombreCompleto", "Bruno"}}};
    KeyValueRecord first{{{"autor_rel", KeyValueRecord::ref(&bruno)}}};
    KeyValueRecord second{{{"autor_rel", KeyValueRecord::ref(&ana)}}};
    // Has no author, so its whole key path is absent and it sorts first when ascending.
    KeyValueRecord third;
    QList<KeyValueRecord*> works{&first, &second, &third};
    sortStable(works, {{"autor_rel.nombreCompleto", true}});
    EXPECT_EQ(works, (QList<KeyValueRecord*>{&third, &second, &first}));
    // Descending turns the result round: Bruno comes before Ana, so the first record goes ahead
    // and the answer is -1.
    EXPECT_EQ(kit::data::compareBy({{"autor_rel.nombreCompleto", false}}, first, second), -1);
}

// std::stable_sort needs a strict weak ordering; a mixed bag of values must give one.
TEST(CompareValues, IsAStrictOrderingOverMixedValues) {
    KeyValueRecord one;
    KeyValueRecord two;
    // Includes values that easily break an ordering: NaN, infinity, an unsigned number too large
    // for qint64, a null object pointer, equal numbers of three types, and kinds with no natural
    // order such as maps.
    const QVariantList values{QVariant(),
                              QVariant::fromValue<QObject*>(nullptr),
                              qint64(1),
                              1.0,
                              true,
                              0.5,
                              QVariant::fromValue(Decimal::fromString("0.75")),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              QVariant::fromValue(Decimal(-7)),
                              quint64(18446744073709551615ULL),
                              "a",
                              "B",
                              "",
                              QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                              QDate(2023, 5, 1),
                              KeyValueRecord::ref(&one),
                              KeyValueRecord::ref(&two),
                              QVariantList{1},
                              QByteArray("z"),
                              QVariantMap{{"k", 1}}};
    for (const QVariant& a : values) {
        // Holds for NaN too, which is not equal to itself under the usual floating-point rules.
        EXPECT_EQ(compareValues(a, a), 0);
        for (const QVariant& b : values) {
            // Swapping the sides must flip the sign, and a result of 0 must be 0 both ways.
            EXPECT_EQ(compareValues(a, b), -compareValues(b, a));
            for (const QVariant& c : values) {
                // Tries every triple, so it also catches values that tie with a common neighbour
                // but not with each other.
                if (compareValues(a, b) <= 0 && compareValues(b, c) <= 0) {
                    EXPECT_LE(compareValues(a, c), 0);
                }
            }
        }
    }
    EXPECT_EQ(compareValues(qint64(1), true), 0);
    EXPECT_EQ(compareValues(QVariant(), qint64(-5)), -1);
    // The double nearest to 0.1 is not exactly 0.1, yet it must compare equal to the decimal.
    EXPECT_EQ(compareValues(QVariant::fromValue(Decimal::fromString("0.1")), 0.1), 0);
    // A plain date and a date with a time are ordered on one time line, not by type.
    EXPECT_EQ(compareValues(QDate(2023, 5, 1), QDateTime(QDate(2024, 1, 1), QTime(0, 0))), -1);
}

} // namespace
