#pragma once

#include <QMetaType>
#include <QVariant>

namespace kit::controllers {

// What a controller answers for a "selection.<key>" value when there is no single value to show:
// nothing is selected, the selected objects disagree, or the key means nothing to them. Bound
// controls show their placeholders for these. Markers of one kind are equal to each other.
struct NoSelectionMarker {
    friend bool operator==(NoSelectionMarker, NoSelectionMarker) { return true; }
};
struct MultipleValuesMarker {
    friend bool operator==(MultipleValuesMarker, MultipleValuesMarker) { return true; }
};
struct NotApplicableMarker {
    friend bool operator==(NotApplicableMarker, NotApplicableMarker) { return true; }
};

} // namespace kit::controllers

Q_DECLARE_METATYPE(kit::controllers::NoSelectionMarker)
Q_DECLARE_METATYPE(kit::controllers::MultipleValuesMarker)
Q_DECLARE_METATYPE(kit::controllers::NotApplicableMarker)

namespace kit::controllers {

inline QVariant noSelection() {
    return QVariant::fromValue(NoSelectionMarker{});
}
inline QVariant multipleValues() {
    return QVariant::fromValue(MultipleValuesMarker{});
}
inline QVariant notApplicable() {
    return QVariant::fromValue(NotApplicableMarker{});
}

inline bool isNoSelection(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<NoSelectionMarker>();
}
inline bool isMultipleValues(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<MultipleValuesMarker>();
}
inline bool isNotApplicable(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<NotApplicableMarker>();
}
inline bool isMarker(const QVariant& v) {
    return isNoSelection(v) || isMultipleValues(v) || isNotApplicable(v);
}

} // namespace kit::controllers
