#pragma once

#include "kit/data/Model.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

namespace kit::data {

// Converts `value` to the representation an attribute of `type` keeps (qint64, double, bool,
// QDateTime, Decimal, QByteArray, AttributedText, QVariantMap, QString). An invalid value stays
// absent. False when the value does not convert cleanly: a text is never silently a number, a
// fraction never an integer.
bool toAttributeValue(const QVariant& value, AttributeType type, QVariant* result);

// Equal values, absent only equal to absent.
bool sameValue(const QVariant& a, const QVariant& b);

// The bytes of a rich-text or dictionary column as the store read them. An object keeps them so
// until the value is first asked for, and a save of the untouched value writes them back as they are:
// most records are loaded for a list and never opened.
struct StoredForm {
    QByteArray bytes;
    friend bool operator==(const StoredForm&, const StoredForm&) = default;
};

bool isStoredForm(const QVariant& value);
// The stored bytes of a rich-text or dictionary value, and the value of such bytes (absent when a
// dictionary's bytes do not decode).
QByteArray storedFormOf(const QVariant& value, AttributeType type);
QVariant valueOfStoredForm(const QByteArray& bytes, AttributeType type);

} // namespace kit::data

Q_DECLARE_METATYPE(kit::data::StoredForm)
