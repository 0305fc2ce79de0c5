#pragma once

#include "kit/bind/Options.h"
#include "kit/data/Context.h"
#include "kit/data/Model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace kit::bind {

// One control kept in step with the value at a key path of an array controller ("selection.nombre")
// or of a record ("nombre"). The control shows the value (or a placeholder), follows every change
// of it, and writes what the user edits back through the record, that is through its context, so
// the edit is undoable. A control with a pending edit registers with the context as an editor, so
// that the context's commitEditing writes it first.
//
// The binding belongs to its widget and ends with it; it stops following a source that goes.
class Binding : public QObject, public data::Editor {
    Q_OBJECT
public:
    Binding(QWidget* widget, QObject* source, const QString& keyPath, Options options);
    ~Binding() override;

    QObject* source() const { return source_; }
    QString keyPath() const { return keyPath_; }
    const Options& options() const { return options_; }

    // The value at the key path as the source answers it: a marker (kit/controllers/Markers.h)
    // when there is no one value, else the model's value.
    QVariant modelValue() const;
    // The model's value through the value transformer; a marker passes unchanged.
    QVariant displayValue() const;
    // Shows the model's value afresh.
    void refresh();

    // Nothing pending by default.
    bool commitEditing() override { return true; }

protected:
    // Follows `observedKeyPath` (a longer path through the value, say) in place of the key path.
    Binding(QWidget* widget, QObject* source, const QString& keyPath, const QString& observedKeyPath,
            Options options);

    virtual void updateControl() = 0;

    QWidget* widget() const { return widget_; }
    // Whether a value can be written now: a record is there to take it.
    bool isWritable() const;
    // Writes a value the control holds: reverse-transformed, then through the record. False when
    // nothing could take it.
    bool writeValue(const QVariant& controlValue);

    // The placeholder for a marker or an absent value; empty for a value.
    QString placeholderFor(const QVariant& value) const;
    // A value as text: through the formatter when there is one.
    QString textFor(const QVariant& value) const;
    // Typed text as a value: through the formatter when there is one. An empty text is no value.
    bool valueForText(const QString& text, QVariant* value, QString* errorDescription) const;
    // The type of the attribute the key path ends in, when a record holding it is at hand.
    std::optional<data::AttributeType> attributeType() const;
    // Whether the attribute can keep a typed value (see fitsAttribute); a transformed value is the
    // transformer's to judge.
    bool typedValueFits(QVariant* value, QString* errorDescription) const;

    // A pending edit is registered with the context until it is committed or dropped.
    void beginEditing();
    void endEditing();
    bool isEditing() const { return editing_; }
    // Whether the control follows the model now; false while this binding writes.
    bool isWriting() const { return writing_; }

    // Tells the user that a typed text was refused. True when they chose to drop it, false when they
    // go on editing.
    bool reportRefusedText(const QString& text, const QString& errorDescription, bool offerDiscard);

    // Applies conditionallySetsEnabled: the control can be used only when a value can be written.
    void updateEnabled();

private:
    data::Context* context() const;

    QPointer<QWidget> widget_;
    QPointer<QObject> source_;
    QString keyPath_;
    Options options_;
    QPointer<data::Context> editingContext_;
    bool editing_ = false;
    bool writing_ = false;
};

// The text a control shows for a model value when no formatter is given.
QString plainText(const QVariant& value);
// The text a control shows for a model value: through the formatter when there is one; none for a
// marker or an absent value.
QString textFor(const QVariant& value, const Options& options);
// True as a Boolean: a true Boolean or a non-zero number; a marker or an absent value is false.
bool isTrue(const QVariant& value);
// The type of the attribute a key path ends in, read from `holder` (through its to-one
// relationships); none when a link of the path is missing.
std::optional<data::AttributeType> attributeTypeAt(const data::Object* holder, const QString& keyPath);
// Whether a typed value can be kept by an attribute of that type: an integer attribute takes a whole
// number (turned into an integer), never one with a fraction, which would be lost. False, with the
// reason for the user, when it cannot.
bool fitsAttribute(std::optional<data::AttributeType> type, QVariant* value, QString* errorDescription);
// Tells the user that a typed text was refused; the index of the button chosen.
int reportRefusedText(QWidget* parent, const QString& text, const QString& errorDescription,
                      bool offerDiscard);

} // namespace kit::bind
