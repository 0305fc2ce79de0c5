#pragma once

#include "kit/bind/Binding.h"
#include "kit/bind/Options.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QSpinBox;
class QTextEdit;
class QWidget;

namespace kit::controllers {
class ArrayController;
}

// Binds a control to the value at a key path of an array controller ("selection.nombre") or of a
// record ("nombre"): kit::bind::value(ui.nombreTF, matrizYo, "selection.nombre"). The control shows
// the value and follows it; what the user changes is written through the record. Each function
// answers the binding, which belongs to the control.
namespace kit::bind {

// Text, written when editing ends (Return, leaving the field) or on commitEditing; with a formatter,
// a text it refuses is not written and the user is told.
Binding* value(QLineEdit* edit, QObject* source, const QString& keyPath, Options options = {});
// Rich text (kit::AttributedText) when the attribute holds attributed text, else its plain text.
Binding* value(QTextEdit* edit, QObject* source, const QString& keyPath, Options options = {});
Binding* value(QPlainTextEdit* edit, QObject* source, const QString& keyPath, Options options = {});
// A date and time (QDateEdit too); no value shows the null placeholder.
Binding* value(QDateTimeEdit* edit, QObject* source, const QString& keyPath, Options options = {});
// A Boolean; several selected objects that disagree show the mixed state.
Binding* value(QCheckBox* box, QObject* source, const QString& keyPath, Options options = {});
// Radio buttons: the value of the checked button, which is its "value" property (else its id in
// the group). The group's buttons share a parent widget, which the binding belongs to.
Binding* value(QButtonGroup* group, QObject* source, const QString& keyPath, Options options = {});
Binding* value(QSpinBox* box, QObject* source, const QString& keyPath, Options options = {});
Binding* value(QDoubleSpinBox* box, QObject* source, const QString& keyPath, Options options = {});
// Read only: text through the formatter, or a picture when the (transformed) value is a QImage,
// QPixmap or QIcon.
Binding* value(QLabel* label, QObject* source, const QString& keyPath, Options options = {});

// The control is enabled while the value is true (a true Boolean, a non-zero number, an object).
// With several enabled bindings, all must be true.
Binding* enabled(QWidget* widget, QObject* source, const QString& keyPath, Options options = {});
// The control is hidden while the value is true.
Binding* hidden(QWidget* widget, QObject* source, const QString& keyPath, Options options = {});

// A combo box's items: the arranged objects of `content`, each shown by its value at
// `displayKeyPath`; a non-empty nullPlaceholder adds a first item standing for no object.
Binding* content(QComboBox* box, controllers::ArrayController* content, const QString& displayKeyPath,
                 Options options = {});
// The combo box's chosen item is the object at the key path (a to-one relationship).
Binding* selectedObject(QComboBox* box, QObject* source, const QString& keyPath, Options options = {});
// The chosen item is the value at the key path: an item's data, or its text when it has none.
Binding* selectedValue(QComboBox* box, QObject* source, const QString& keyPath, Options options = {});

} // namespace kit::bind
