#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kit::contacts {

// One entry of a card's list: a phone number, an e-mail address, a postal address or a web address,
// with its label (see ContactLabels.h; empty when the card gives none).
template <typename T> struct LabeledValue {
    QString label;
    T value;
    bool preferred = false; // TYPE=pref or PREF=1

    bool operator==(const LabeledValue&) const = default;
};

// The first entry labelled with the first of `labels` (most wanted first) that `list` holds, wherever
// it stands in the list: {IPhone, Mobile} gives an iPhone number before any mobile one.
template <typename T>
std::optional<LabeledValue<T>> firstWithLabel(const QList<LabeledValue<T>>& list, const QStringList& labels) {
    for (const QString& label : labels) {
        for (const LabeledValue<T>& entry : list) {
            if (entry.label == label) return entry;
        }
    }
    return std::nullopt;
}

} // namespace kit::contacts
