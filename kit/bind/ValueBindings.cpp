/*
 * Binds date edits, check boxes, button groups and spin boxes to a key path of a source object. A
 * value() overload picks the Binding subclass for its control; the constructor connects the
 * control's signals and then calls refresh(). Data for the control comes through displayValue() in
 * updateControl(), and a user's change goes back through writeValue(). Setting a control from code
 * must not count as a user's change: the date and spin box bindings raise updating_ meanwhile,
 * while the other two listen to click signals, which setChecked() does not emit.
 */
#include "kit/bind/Bind.h"
#include "kit/bind/DateEdits.h"
#include "kit/controllers/Markers.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace kit::bind {

namespace {

// The earliest moment a date edit offers stands for "no date": it shows the null placeholder.
QDateTime noDate() {
    return kEarliestEditableDate.startOfDay();
}

// Holds a changed date as a pending edit until editingFinished, unlike the other bindings here,
// which write straight from the control's signal.
class DateTimeBinding final : public Binding {
public:
    DateTimeBinding(QDateTimeEdit* edit, QObject* source, const QString& keyPath, Options options)
        : Binding(edit, source, keyPath, std::move(options))
        , edit_(edit) {
        setUpDateEdit(edit);
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (!updating_) beginEditing();
        });
        connect(edit, &QDateTimeEdit::editingFinished, this, [this] { commitEditing(); });
        refresh();
    }

    bool commitEditing() override {
        // Qt also emits editingFinished when the field merely loses focus, so without a pending
        // edit nothing is written.
        if (!isEditing()) return true;
        endEditing();
        const QDateTime chosen = edit_->dateTime();
        QVariant value;
        // The "no date" moment leaves the value an invalid QVariant. An edit that displays no time
        // sections writes the start of the day: 5 March 14:30 becomes 5 March 00:00.
        if (chosen != noDate())
            value = edit_->displayedSections() & QDateTimeEdit::TimeSections_Mask
                        ? QVariant(chosen)
                        : QVariant(chosen.date().startOfDay());
        if (value != modelValue())
            writeValue(value);
        else
            refresh();
        return true;
    }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        // An update replaces a date that was changed but not yet committed, so the pending edit
        // ends here.
        endEditing();
        updating_ = true;
        const QString placeholder = placeholderFor(value);
        // A blank special text would collapse the field; a space keeps its height.
        edit_->setSpecialValueText(placeholder.isEmpty() ? QStringLiteral(" ") : placeholder);
        const QDateTime date = value.toDateTime();
        // Markers and invalid dates fall back to the earliest moment, because Qt shows the special
        // value text only at the edit's minimum.
        edit_->setDateTime(!controllers::isMarker(value) && date.isValid() ? date : noDate());
        updating_ = false;
        updateEnabled();
    }

private:
    QDateTimeEdit* edit_;
    bool updating_ = false;
};

class CheckBoxBinding final : public Binding {
public:
    CheckBoxBinding(QCheckBox* box, QObject* source, const QString& keyPath, Options options)
        : Binding(box, source, keyPath, std::move(options))
        , box_(box) {
        connect(box, &QCheckBox::clicked, this, [this](bool checked) {
            // A click on a mixed box moves it to checked and writes true; with tristate off,
            // further clicks alternate between checked and unchecked.
            box_->setTristate(false);
            box_->setChecked(checked);
            writeValue(checked);
        });
        refresh();
    }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        const bool mixed = controllers::isMultipleValues(value);
        box_->setTristate(mixed);
        box_->setCheckState(mixed ? Qt::PartiallyChecked : isTrue(value) ? Qt::Checked : Qt::Unchecked);
        updateEnabled();
    }

private:
    QCheckBox* box_;
};

// A button's dynamic "value" property wins over its group id. Ids that Qt assigns by itself are
// negative, starting at -2, so buttons without the property need explicit ids if the stored
// numbers are to be meaningful.
QVariant buttonValue(const QButtonGroup& group, QAbstractButton* button) {
    const QVariant value = button->property("value");
    return value.isValid() ? value : QVariant(group.id(button));
}

// Compares as text too, so that an integer id matches a stored number of any width.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (isNumber(a) && isNumber(b)) return doubleValue(a) == doubleValue(b);
    return a == b || (a.canConvert<QString>() && b.canConvert<QString>() && a.toString() == b.toString());
}

// A QButtonGroup is no widget, so the base class gets a holder widget instead. The group can be
// destroyed independently, hence the QPointer and the null check in updateControl().
class ButtonGroupBinding final : public Binding {
public:
    ButtonGroupBinding(QButtonGroup* group, QWidget* holder, QObject* source, const QString& keyPath,
                       Options options)
        : Binding(holder, source, keyPath, std::move(options))
        , group_(group) {
        connect(group, &QButtonGroup::buttonClicked, this,
                [this](QAbstractButton* button) { writeValue(buttonValue(*group_, button)); });
        refresh();
    }

protected:
    void updateControl() override {
        if (!group_) return;
        const QVariant value = displayValue();
        QAbstractButton* match = nullptr;
        if (!controllers::isMarker(value) && value.isValid()) {
            // The loop does not stop at a match: if two buttons carry the same value, the later
            // one is checked.
            for (QAbstractButton* button : group_->buttons())
                if (sameValue(buttonValue(*group_, button), value)) match = button;
        }
        // No button stands for several values or none: all of them unchecked.
        const bool exclusive = group_->exclusive();
        // An exclusive group refuses to uncheck its checked button, so clearing them all works
        // only with exclusivity off; the group's own setting is restored afterwards.
        group_->setExclusive(false);
        for (QAbstractButton* button : group_->buttons())
            button->setChecked(button == match);
        group_->setExclusive(exclusive);
        updateEnabled();
    }

private:
    QPointer<QButtonGroup> group_;
};

// Works for both spin box classes, since they share the names of the signal and the setters used
// here.
template <class Box> class SpinBoxBinding final : public Binding {
public:
    SpinBoxBinding(Box* box, QObject* source, const QString& keyPath, Options options)
        : Binding(box, source, keyPath, std::move(options))
        , box_(box) {
        // Typed digits are written when the edit ends; the arrows write at once.
        box->setKeyboardTracking(false);
        connect(box, &Box::valueChanged, this, [this] {
            if (!updating_) writeValue(box_->value());
        });
        refresh();
    }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        // setValue() clamps to the box's range and emits valueChanged: a model value of 150 in a
        // box that ends at 99 shows 99, and without the flag that 99 would be written to the
        // model.
        updating_ = true;
        const QString placeholder = placeholderFor(value);
        box_->setSpecialValueText(placeholder);
        // Qt shows the special text only at the minimum, so the box moves there for a placeholder.
        // An empty text turns this off, and a real value equal to the minimum shows as a number.
        box_->setValue(placeholder.isEmpty() ? doubleValue(value) : box_->minimum());
        updating_ = false;
        updateEnabled();
    }

private:
    Box* box_;
    bool updating_ = false;
};

} // namespace

Binding* value(QDateTimeEdit* edit, QObject* source, const QString& keyPath, Options options) {
    return new DateTimeBinding(edit, source, keyPath, std::move(options));
}

Binding* value(QCheckBox* box, QObject* source, const QString& keyPath, Options options) {
    return new CheckBoxBinding(box, source, keyPath, std::move(options));
}

Binding* value(QButtonGroup* group, QObject* source, const QString& keyPath, Options options) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QWidget* holder = buttons.isEmpty() ? nullptr : buttons.first()->parentWidget();
    // Returns null for a group without buttons or whose first button has no parent, so add the
    // buttons to the group and a parent widget before binding.
    if (!holder) return nullptr;
    return new ButtonGroupBinding(group, holder, source, keyPath, std::move(options));
}

Binding* value(QSpinBox* box, QObject* source, const QString& keyPath, Options options) {
    return new SpinBoxBinding<QSpinBox>(box, source, keyPath, std::move(options));
}

Binding* value(QDoubleSpinBox* box, QObject* source, const QString& keyPath, Options options) {
    return new SpinBoxBinding<QDoubleSpinBox>(box, source, keyPath, std::move(options));
}

} // namespace kit::bind
