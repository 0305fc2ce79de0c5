/*
 * Sets a date edit's display format and range from the current locale.
 */
#include "kit/bind/DateEdits.h"

#include "kit/format/DateStyle.h"

#include <QDateTimeEdit>
#include <QLocale>

namespace kit::bind {

void setUpDateEdit(QDateTimeEdit* edit) {
    if (!edit) return;
    const QLocale locale;
    QString format = mediumDateFormat(locale);
    // The sections are read before setDisplayFormat replaces them, so a date-only edit stays
    // without a time.
    if (edit->displayedSections() & QDateTimeEdit::TimeSections_Mask)
        format += u' ' + locale.timeFormat(QLocale::ShortFormat);
    edit->setDisplayFormat(format);
    edit->setDateTimeRange(kEarliestEditableDate.startOfDay(),
                           QDateTime(kLatestEditableDate, QTime(23, 59, 59, 999)));
}

} // namespace kit::bind
