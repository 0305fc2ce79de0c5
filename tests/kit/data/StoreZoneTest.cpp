#include "StoreCase.h"

#include "kit/core/Clock.h"
#include "kit/data/Predicate.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using data_tests::CaseHome;
using data_tests::openContext;
using data_tests::save;
using kit::data::FetchRequest;
using kit::data::Object;
using kit::data::Predicate;

namespace {

// The whole program runs in a zone west of UTC that kept summer time until 2019, set before anything
// reads the zone.
const bool kZoneSet = [] {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    return true;
}();

} // namespace

// Dates are read back as the instants stored; what the user sees of them is their own zone's time,
// and predicates compare the instants.
TEST(StoreLoading, DatesAreTheStoredInstantsShownInTheUsersZone) {
    ASSERT_TRUE(kZoneSet);
    CaseHome home;
    // Around midnight UTC, so that the local day differs from the UTC one; in summer time (2015),
    // before 1970, and across a year's turn.
    const qint64 instants[] = {1700000000123LL,
                               1711843200000LL - 1,
                               1711843200000LL,
                               1421280000000LL,
                               -86400000LL * 3650 + 7,
                               1735689599999LL,
                               0};
    {
        auto context = openContext();
        for (qint64 ms : instants) {
            Object* work = context->insertNewObject("Obras");
            work->setValue("codigoNumerico", QVariant::fromValue(ms));
            work->setValue("fecha_realizacion", QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
        }
        save(*context);
    }
    auto context = openContext();
    const QList<Object*> works = context->objects("Obras");
    ASSERT_EQ(works.size(), qsizetype(std::size(instants)));
    for (const Object* work : works) {
        const qint64 ms = work->value("codigoNumerico").toLongLong();
        SCOPED_TRACE(ms);
        const QDateTime loaded = work->value("fecha_realizacion").toDateTime();
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone("America/Sao_Paulo"));
        EXPECT_EQ(loaded.toMSecsSinceEpoch(), ms);
        EXPECT_EQ(loaded.date(), local.date());
        EXPECT_EQ(loaded.time(), local.time());
        EXPECT_EQ(loaded.offsetFromUtc(), local.offsetFromUtc());
        EXPECT_EQ(QLocale().toString(loaded, QLocale::LongFormat),
                  QLocale().toString(local, QLocale::LongFormat));

        // The bound date given in UTC and in local time alike.
        const auto matching = [&](const char* format, const QDateTime& bound) {
            FetchRequest request{
                QStringLiteral("Obras"), Predicate::parse(QString::fromLatin1(format), {bound}), {}};
            return context->fetch(request).size();
        };
        qsizetype earlier = 0;
        for (qint64 other : instants)
            earlier += other < ms ? 1 : 0;
        for (const QDateTime& bound : {QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()),
                                       QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)}) {
            EXPECT_EQ(matching("fecha_realizacion == %@", bound), 1);
            EXPECT_EQ(matching("fecha_realizacion < %@", bound), earlier);
        }
    }
}

// A moment's year in the user's zone, worked out without the zone's tables away from a new year.
TEST(StoreLoading, TheYearOfAMomentIsTheUsersYear) {
    ASSERT_TRUE(kZoneSet);
    const QTimeZone zone("America/Sao_Paulo");
    for (const char* utc :
         {"2019-12-31T23:30:00Z", "2020-01-01T01:00:00Z", "2020-01-01T03:00:00Z", "2020-01-02T01:00:00Z",
          "2020-12-31T02:59:59Z", "2020-12-31T03:00:00Z", "1969-12-31T23:59:59Z", "2020-06-15T12:00:00Z"}) {
        SCOPED_TRACE(utc);
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate);
        const int expected = moment.toTimeZone(zone).date().year();
        EXPECT_EQ(kit::Clock::localYear(moment), expected);
        EXPECT_EQ(kit::Clock::localYear(moment.toTimeZone(zone)), expected);
        EXPECT_EQ(kit::Clock::localYear(moment.toLocalTime()), expected);
    }
}
