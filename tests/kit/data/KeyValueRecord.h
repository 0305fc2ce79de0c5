#pragma once

#include "kit/data/AttributedText.h"
#include "kit/data/KeyValueCoding.h"

#include <QObject>
#include <QVariantMap>

// A record for predicate and sort tests: its values by key, key paths through other records
// (to-one), lists of records (to-many: the next key's values as a list), maps and the "string" of
// an attributed text.
class KeyValueRecord : public QObject, public kit::data::KeyValueCoding {
    Q_OBJECT
public:
    explicit KeyValueRecord(QVariantMap values = {})
        : values_(std::move(values)) {}

    void set(const QString& key, const QVariant& value) { values_.insert(key, value); }

    QVariant valueForKeyPath(const QString& keyPath) const override {
        const qsizetype dot = keyPath.indexOf(u'.');
        const QVariant value = values_.value(keyPath.left(dot));
        return dot < 0 ? value : follow(value, keyPath.mid(dot + 1));
    }

    static QVariant ref(KeyValueRecord* record) { return QVariant::fromValue(record); }

private:
    static QVariant follow(const QVariant& value, const QString& path) {
        if (auto* record = value.value<KeyValueRecord*>()) return record->valueForKeyPath(path);
        if (value.metaType().id() == QMetaType::QVariantList) {
            QVariantList values;
            for (const QVariant& item : value.toList())
                values.append(follow(item, path));
            return values;
        }
        if (value.metaType() == QMetaType::fromType<kit::AttributedText>() && path == u"string")
            return value.value<kit::AttributedText>().string();
        if (value.metaType().id() == QMetaType::QVariantMap) {
            const qsizetype dot = path.indexOf(u'.');
            const QVariant inner = value.toMap().value(path.left(dot));
            return dot < 0 ? inner : follow(inner, path.mid(dot + 1));
        }
        return {};
    }

    QVariantMap values_;
};
