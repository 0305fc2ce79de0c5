#include "kit/data/AttributeValue.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

#include <cmath>
#include <limits>

namespace kit::data {

namespace {

// Writer and reader both pin this version, so that stored dictionaries stay readable when the
// program moves to a newer Qt.
constexpr QDataStream::Version kDictionaryStreamVersion = QDataStream::Qt_6_4;

// Accepts a number only if it is whole and fits: 3.0 gives 3, 3.5 is refused. *out means something
// only when the result is true.
bool toInteger(const QVariant& v, qint64* out) {
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool() ? 1 : 0;
        return true;
    }
    // Unsigned values come before the general integer case, which has no range check: anything
    // above 9223372036854775807 would turn negative there.
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) return false;
        *out = qint64(u);
        return true;
    }
    if (isInteger(v)) {
        *out = v.toLongLong();
        return true;
    }
    if (isFloating(v)) {
        const double d = v.toDouble();
        // 2^63 itself is out of range; every double below it in magnitude converts exactly.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9223372036854775808.0) return false;
        *out = qint64(d);
        return true;
    }
    if (isDecimal(v)) {
        const Decimal d = v.value<Decimal>();
        // A decimal equal to itself rounded to no places has no fraction.
        if (!(d.rounded(0) == d)) return false;
        bool ok = false;
        *out = d.toString().toLongLong(&ok);
        // False when the digits exceed a qint64, so a whole but too large decimal is refused.
        return ok;
    }
    return false;
}

bool toDouble(const QVariant& v, double* out) {
    if (v.typeId() == QMetaType::Bool || isInteger(v) || isFloating(v))
        *out = v.toDouble();
    else if (isDecimal(v))
        *out = v.value<Decimal>().toDouble();
    else
        return false;
    return !std::isnan(*out); // the store cannot keep a NaN: it would come back absent
}

} // namespace

bool toAttributeValue(const QVariant& value, AttributeType type, QVariant* result) {
    if (!value.isValid()) {
        *result = QVariant();
        return true;
    }
    switch (type) {
    case AttributeType::String:
        if (value.typeId() != QMetaType::QString) return false;
        *result = value;
        return true;
    case AttributeType::Integer: {
        qint64 n = 0;
        if (!toInteger(value, &n)) return false;
        *result = QVariant::fromValue(n);
        return true;
    }
    case AttributeType::Double: {
        double d = 0;
        if (!toDouble(value, &d)) return false;
        *result = QVariant(d);
        return true;
    }
    case AttributeType::Boolean: {
        if (value.typeId() == QMetaType::Bool) {
            *result = value;
            return true;
        }
        double d = 0;
        if (!toDouble(value, &d)) return false;
        *result = QVariant(d != 0);
        return true;
    }
    case AttributeType::Date:
        if (value.typeId() == QMetaType::QDateTime) {
            // An invalid date counts as no value and succeeds, rather than failing the conversion.
            const QDateTime date = value.toDateTime();
            *result = date.isValid() ? QVariant(date) : QVariant();
            return true;
        }
        if (value.typeId() == QMetaType::QDate) {
            // A plain day becomes its first moment in local time. startOfDay copes with zones
            // where a clock change skips midnight.
            const QDate date = value.toDate();
            *result = date.isValid() ? QVariant(date.startOfDay()) : QVariant();
            return true;
        }
        return false;
    case AttributeType::Decimal:
        if (isDecimal(value)) {
            *result = value;
            return true;
        }
        if (isInteger(value)) {
            // Goes through toInteger for its range check on unsigned values.
            qint64 n = 0;
            if (!toInteger(value, &n)) return false;
            *result = QVariant::fromValue(Decimal(n));
            return true;
        }
        if (isFloating(value)) {
            // Infinities and NaN have no decimal form.
            if (!std::isfinite(value.toDouble())) return false;
            *result = QVariant::fromValue(Decimal::fromDouble(value.toDouble()));
            return true;
        }
        return false;
    case AttributeType::Binary:
        if (value.typeId() != QMetaType::QByteArray) return false;
        *result = value;
        return true;
    case AttributeType::AttributedText:
        if (value.metaType() == QMetaType::fromType<AttributedText>()) {
            *result = value;
            return true;
        }
        if (value.typeId() == QMetaType::QString) {
            *result = QVariant::fromValue(AttributedText::fromPlainText(value.toString()));
            return true;
        }
        return false;
    case AttributeType::Dictionary:
        if (value.typeId() == QMetaType::QVariantMap) {
            *result = value;
            return true;
        }
        // A hash is copied into a map so that dictionaries have one type from here on. A map's
        // sorted keys also make the stored order independent of hashing.
        if (value.typeId() == QMetaType::QVariantHash) {
            QVariantMap map;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.begin(); it != hash.end(); ++it)
                map.insert(it.key(), it.value());
            *result = map;
            return true;
        }
        return false;
    }
    return false;
}

// An absent value and an empty text differ here, since only the text is valid.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid()) return false;
    return !a.isValid() || a == b;
}

bool isStoredForm(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<StoredForm>();
}

QByteArray storedFormOf(const QVariant& value, AttributeType type) {
    // Tested first: a variant still holding raw bytes would convert to an empty text or map below.
    if (isStoredForm(value)) return value.value<StoredForm>().bytes;
    if (type == AttributeType::AttributedText) return value.value<AttributedText>().toStorage();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kDictionaryStreamVersion);
    stream << value.toMap();
    return bytes;
}

QVariant valueOfStoredForm(const QByteArray& bytes, AttributeType type) {
    // Rich text always yields a value, because fromStorage falls back to plain text; only a
    // dictionary can come back absent.
    if (type == AttributeType::AttributedText) return QVariant::fromValue(AttributedText::fromStorage(bytes));
    QDataStream stream(bytes);
    stream.setVersion(kDictionaryStreamVersion);
    QVariantMap map;
    stream >> map;
    // The status catches truncated or malformed bytes, whose partly filled map must not pass for
    // the value.
    return stream.status() == QDataStream::Ok ? QVariant(map) : QVariant();
}

} // namespace kit::data
