/*
 * Binds text controls and labels to a key path. Values reach the control through updateControl();
 * typed text goes back through commitEditing(), which does nothing unless an edit was begun. A
 * line edit checks its text before writing and can keep the edit open on a refusal, the multi-line
 * edits write what they hold, and a label just shows. Flags separate changes made by the binding
 * from those made by the user.
 */
#include "kit/bind/Bind.h"
#include "kit/controllers/Markers.h"
#include "kit/data/AttributedText.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <type_traits>

namespace kit::bind {

namespace {

class LineEditBinding final : public Binding {
public:
    LineEditBinding(QLineEdit* edit, QObject* source, const QString& keyPath, Options options)
        : Binding(edit, source, keyPath, std::move(options))
        , edit_(edit) {
        // textEdited is not emitted for setText, so filling the field in updateControl() does not
        // begin an edit.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            beginEditing();
            if (this->options().continuouslyUpdatesValue) writeWhileTyping();
        });
        // Qt emits this on Return and on leaving the field, with or without typing; the test keeps
        // an untouched field from being written.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (isEditing()) commit();
        });
        refresh();
    }

    bool commitEditing() override { return !isEditing() || commit(); }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        // Whatever the record holds now replaces an edit in progress, except the one being typed.
        if (!typing_) {
            endEditing();
            edit_->setText(textFor(value));
        }
        edit_->setPlaceholderText(placeholderFor(value));
        // Read-only is used and not disabled, so the text can still be selected and copied.
        if (options().conditionallySetsEnabled) edit_->setReadOnly(!isWritable());
    }

private:
    // Returns false when the text was refused and stays in the field for correction. True means
    // the edit is over: the value was written, it equalled the model's, or the user discarded the
    // text.
    bool commit() {
        QVariant value;
        QString error;
        const QString text = edit_->text();
        if (!valueForText(text, &value, &error) || !typedValueFits(&value, &error)) {
            // Leaving the field to show the alert ends the edit again: ask once.
            if (reporting_) return false;
            reporting_ = true;
            const bool discard = reportRefusedText(text, error, true);
            reporting_ = false;
            if (discard) {
                endEditing();
                refresh();
                return true;
            }
            edit_->setFocus();
            edit_->selectAll();
            return false;
        }
        endEditing();
        // An equal value is not written, so retyping the same content makes no change in the
        // model. The refresh still puts the text back into its displayed form if it was typed
        // differently.
        if (value != modelValue())
            writeValue(value);
        else
            refresh();
        return true;
    }

    void writeWhileTyping() {
        QVariant value;
        QString error;
        // Text that is not yet acceptable is passed over without an alert, such as a lone "-" on
        // the way to "-5" in a number field. The edit stays open, and commit() judges the final
        // text.
        if (!valueForText(edit_->text(), &value, &error) || !typedValueFits(&value, &error)) return;
        // While this is set, an update caused by the write leaves the field's text alone; setting
        // it again would move the cursor to the end in the middle of typing.
        typing_ = true;
        writeValue(value);
        typing_ = false;
    }

    QLineEdit* edit_;
    bool typing_ = false;
    bool reporting_ = false;
};

// Commits what was typed when the text control loses the focus.
class FocusOutFilter : public QObject {
public:
    // The filter is a child of its binding, since installEventFilter takes no ownership.
    FocusOutFilter(QObject* parent, std::function<void()> onFocusOut)
        : QObject(parent)
        , onFocusOut_(std::move(onFocusOut)) {}

    // The callback runs before the control handles the event, which is then passed on so that the
    // control still does its own focus work.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) onFocusOut_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onFocusOut_;
};

// A rich text edit keeps attributed text as such; a plain one, and a rich one bound to a text
// attribute, keep plain text.
template <typename Edit> class TextEditBinding final : public Binding {
public:
    // Decided at compile time because QPlainTextEdit has no HTML functions; the branches that use
    // them must be dropped for it and not merely skipped.
    static constexpr bool kRich = std::is_same_v<Edit, QTextEdit>;

    TextEditBinding(Edit* edit, QObject* source, const QString& keyPath, Options options)
        : Binding(edit, source, keyPath, std::move(options))
        , edit_(edit) {
        // textChanged is also emitted when updateControl() fills the control, hence the flag.
        connect(edit, &Edit::textChanged, this, [this] {
            if (!updating_) beginEditing();
        });
        edit->installEventFilter(new FocusOutFilter(this, [this] { commitEditing(); }));
        refresh();
    }

    bool commitEditing() override {
        if (!isEditing()) return true;
        // The edit is closed and the text read before the write, because an update that follows it
        // refills the control.
        endEditing();
        const QString text = edit_->toPlainText();
        QVariant value;
        if constexpr (kRich) {
            // An empty control leaves the value invalid, so clearing the text writes null and not
            // an empty string. Attributed text carries both its HTML and its plain form.
            const bool attributed = attributeType() == data::AttributeType::AttributedText;
            if (attributed && !edit_->document()->isEmpty())
                value = QVariant::fromValue(AttributedText::fromHtml(edit_->toHtml(), text));
            else if (!attributed && !text.isEmpty())
                value = text;
        } else if (!text.isEmpty()) {
            value = text;
        }
        writeValue(value);
        return true;
    }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        endEditing();
        updating_ = true;
        if constexpr (kRich) {
            // Other values shown in a rich edit go in as plain text, so "<b>" in an ordinary
            // string appears as typed and is not read as markup.
            if (value.metaType() == QMetaType::fromType<AttributedText>())
                edit_->setHtml(value.value<AttributedText>().html());
            else
                edit_->setPlainText(textFor(value));
        } else {
            edit_->setPlainText(textFor(value));
        }
        updating_ = false;
        edit_->setPlaceholderText(placeholderFor(value));
        if (options().conditionallySetsEnabled) edit_->setReadOnly(!isWritable());
    }

private:
    Edit* edit_;
    bool updating_ = false;
};

class LabelBinding final : public Binding {
public:
    LabelBinding(QLabel* label, QObject* source, const QString& keyPath, Options options)
        : Binding(label, source, keyPath, std::move(options))
        , label_(label) {
        refresh();
    }

protected:
    void updateControl() override {
        const QVariant value = displayValue();
        // The type of the value decides between picture and text. An icon is asked for a pixmap of
        // the right size and needs no shrinking afterwards.
        if (value.typeId() == QMetaType::QImage) {
            label_->setPixmap(fitted(QPixmap::fromImage(value.value<QImage>())));
        } else if (value.typeId() == QMetaType::QPixmap) {
            label_->setPixmap(fitted(value.value<QPixmap>()));
        } else if (value.typeId() == QMetaType::QIcon) {
            label_->setPixmap(value.value<QIcon>().pixmap(bound()));
        } else {
            // A placeholder takes precedence over the text, as a label has no placeholder of its
            // own to show.
            const QString placeholder = placeholderFor(value);
            label_->setText(placeholder.isEmpty() ? textFor(value) : placeholder);
        }
    }

private:
    // A label of bounded size shows a larger picture shrunk to fit, in its proportions.
    QSize bound() const {
        // Both sides must be limited for the maximum to count. A label limited to 200 in width
        // alone uses its current size.
        const QSize most = label_->maximumSize();
        return most.width() < QWIDGETSIZE_MAX && most.height() < QWIDGETSIZE_MAX ? most : label_->size();
    }

    QPixmap fitted(const QPixmap& picture) const {
        const QSize most = bound();
        // Pictures are not enlarged: with a bound of 100 by 100, 16 by 16 stays as it is and 400
        // by 200 becomes 100 by 50.
        if (picture.width() <= most.width() && picture.height() <= most.height()) return picture;
        return picture.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QLabel* label_;
};

} // namespace

Binding* value(QLineEdit* edit, QObject* source, const QString& keyPath, Options options) {
    return new LineEditBinding(edit, source, keyPath, std::move(options));
}

Binding* value(QTextEdit* edit, QObject* source, const QString& keyPath, Options options) {
    return new TextEditBinding<QTextEdit>(edit, source, keyPath, std::move(options));
}

Binding* value(QPlainTextEdit* edit, QObject* source, const QString& keyPath, Options options) {
    return new TextEditBinding<QPlainTextEdit>(edit, source, keyPath, std::move(options));
}

Binding* value(QLabel* label, QObject* source, const QString& keyPath, Options options) {
    return new LabelBinding(label, source, keyPath, std::move(options));
}

} // namespace kit::bind
