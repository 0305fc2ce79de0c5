#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace kit {

// The one date style the program shows: the locale's long date without its weekday and with short
// month names ("Jan 5, 2027" in American English), always with four-digit years.
QString mediumDateFormat(const QLocale& locale = QLocale());

// `pattern` with every year written in four digits ("d/M/yy" becomes "d/M/yyyy"); quoted text
// stays as it is.
QString withFourDigitYears(const QString& pattern);

// The day a date value names in the system's zone; a value that is no date gives an invalid day.
QDate dayOf(const QVariant& value);

// A date value in the medium style; a value that is no date gives the empty text.
QString mediumDateText(const QVariant& value);

} // namespace kit
