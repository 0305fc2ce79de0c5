#pragma once

#include "kit/data/Model.h"

#include <QVariant>

namespace kit::data {

// Converts `value` to the representation an attribute of `type` keeps (qint64, double, bool,
// QDateTime, Decimal, QByteArray, AttributedText, QVariantMap, QString). An invalid value stays
// absent. False when the value does not convert cleanly: a text is never silently a number, a
// fraction never an integer.
bool toAttributeValue(const QVariant& value, AttributeType type, QVariant* result);

// Equal values, absent only equal to absent.
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace kit::data
