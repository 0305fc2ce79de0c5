#pragma once

#include <QDate>

class QDateTimeEdit;

namespace kit::bind {

// The widest span a date edit takes: the years 100 to 9999.
inline const QDate kEarliestEditableDate(100, 1, 1);
inline const QDate kLatestEditableDate(9999, 12, 31);

// Gives a date edit the program's one date style (the medium date, with the locale's short time
// when the edit shows time too) and the widest span of dates, so that no stored date is out of
// its reach.
void setUpDateEdit(QDateTimeEdit* edit);

} // namespace kit::bind
