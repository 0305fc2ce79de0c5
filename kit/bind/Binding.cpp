/*
 * Carries a value between a model object and a widget in both directions. Towards the widget,
 * modelValue reads the source, displayValue applies the named transformer, and refresh hands over
 * to the subclass's updateControl. On the way back, valueForText and typedValueFits turn typed
 * text into a value, and writeValue stores it. The source may be a record or an array controller,
 * told apart by casts. The writing_ flag holds back observed refreshes during a write, while
 * editing_ pairs each registration with the context with one removal.
 */
#include "kit/bind/Binding.h"

#include "kit/bind/EnabledState.h"
#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Markers.h"
#include "kit/controllers/Observation.h"
#include "kit/core/Diagnostic.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"
#include "kit/data/Object.h"
#include "kit/format/DateStyle.h"
#include "kit/format/ValueTransformer.h"
#include "kit/ui/Panels.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace kit::bind {

namespace {

using controllers::ArrayController;
using data::Object;

// Paths into a controller carry this prefix, which is cut off before the rest is used on a record:
// "selection.nombre" becomes "nombre".
const QString kSelectionPrefix = QStringLiteral("selection.");

// An empty name silently means no transformer. An unknown one is reported and also gives null, so
// callers go on with the untransformed value.
const ValueTransformer* transformerNamed(const QString& name) {
    if (name.isEmpty()) return nullptr;
    const ValueTransformer* transformer = ValueTransformer::valueTransformerForName(name);
    if (!transformer)
        kit::writeDiagnostic(QStringLiteral("kit.bind: no value transformer named \"%1\".").arg(name));
    return transformer;
}

} // namespace

QString plainText(const QVariant& value) {
    if (!value.isValid()) return {};
    if (value.metaType() == QMetaType::fromType<AttributedText>())
        return value.value<AttributedText>().string();
    if (value.metaType() == QMetaType::fromType<data::Decimal>())
        return value.value<data::Decimal>().toString();
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return mediumDateText(value);
    // Fifteen significant digits in the user's locale hide binary rounding: 0.1 + 0.2 shows as
    // 0.3.
    if (value.typeId() == QMetaType::Double) return QLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

QString textFor(const QVariant& value, const Options& options) {
    if (!value.isValid() || controllers::isMarker(value)) return {};
    return options.formatter ? options.formatter->stringForObjectValue(value) : plainText(value);
}

bool isTrue(const QVariant& value) {
    if (controllers::isMarker(value) || !value.isValid()) return false;
    // Compared as a double, so a fraction such as 0.5 counts as true.
    if (isNumber(value)) return doubleValue(value) != 0;
    return value.toBool();
}

int reportRefusedText(QWidget* parent, const QString& text, const QString& errorDescription,
                      bool offerDiscard) {
    ui::Alert alert;
    alert.messageText = Binding::tr("The value “%1” is invalid.").arg(text);
    alert.informativeText =
        errorDescription.isEmpty() ? Binding::tr("Please provide a valid value.") : errorDescription;
    // The order matters: OK is index 0 and Discard Change index 1, which
    // Binding::reportRefusedText compares with.
    alert.buttons = {Binding::tr("OK")};
    if (offerDiscard) alert.buttons << Binding::tr("Discard Change");
    return ui::runAlert(alert, parent);
}

Binding::Binding(QWidget* widget, QObject* source, const QString& keyPath, Options options)
    : Binding(widget, source, keyPath, keyPath, std::move(options)) {}

Binding::Binding(QWidget* widget, QObject* source, const QString& keyPath, const QString& observedKeyPath,
                 Options options)
    : QObject(widget)
    , widget_(widget)
    , source_(source)
    , keyPath_(keyPath)
    , options_(std::move(options)) {
    // Changes that arrive while writeValue runs are skipped here, because it refreshes once itself
    // when the write is done.
    controllers::observe(source, observedKeyPath, this, [this] {
        if (!writing_) refresh();
    });
}

// The context must not keep an editor that is gone, nor the widget a reason that nobody can lift
// any more. When the widget's own destruction deletes the binding, widget_ can already be null
// here.
Binding::~Binding() {
    endEditing();
    forgetEnabledReason(widget_, this);
}

// A source that has gone, or that has no key-value coding, gives an invalid value, which is then
// shown as an absent one.
QVariant Binding::modelValue() const {
    const auto* coding = dynamic_cast<const data::KeyValueCoding*>(source_.data());
    return coding ? coding->valueForKeyPath(keyPath_) : QVariant();
}

QVariant Binding::displayValue() const {
    const QVariant value = modelValue();
    if (controllers::isMarker(value)) return value;
    const ValueTransformer* transformer = transformerNamed(options_.valueTransformerName);
    // An absent value does reach the transformer, which may give a result for it.
    return transformer ? transformer->transformedValue(value) : value;
}

void Binding::refresh() {
    if (!widget_) return;
    updateControl();
}

bool Binding::isWritable() const {
    if (qobject_cast<Object*>(source_.data())) return true;
    auto* controller = qobject_cast<ArrayController*>(source_.data());
    if (!controller || !keyPath_.startsWith(kSelectionPrefix)) return false;
    const QVariant value = controller->valueForKeyPath(keyPath_);
    // Multiple values are not refused here, so a selection whose objects disagree can still be
    // edited.
    return !controllers::isNoSelection(value) && !controllers::isNotApplicable(value);
}

// True means that the value was handed over, not that the record kept it as it was given.
bool Binding::writeValue(const QVariant& controlValue) {
    if (!isWritable()) return false;
    QVariant value = controlValue;
    if (const ValueTransformer* transformer = transformerNamed(options_.valueTransformerName)) {
        // A one-way transformer stops the write before the record is touched.
        if (!transformer->allowsReverseTransformation()) return false;
        value = transformer->reverseTransformedValue(value);
    }
    writing_ = true;
    if (auto* object = qobject_cast<Object*>(source_.data()))
        object->setValueForKeyPath(keyPath_, value);
    else if (auto* controller = qobject_cast<ArrayController*>(source_.data()))
        controller->setSelectionValue(keyPath_.mid(kSelectionPrefix.size()), value);
    writing_ = false;
    // What the record kept may differ from what was typed (converted, refused): show that.
    refresh();
    return true;
}

QString Binding::placeholderFor(const QVariant& value) const {
    if (controllers::isNoSelection(value)) return options_.noSelectionPlaceholder;
    if (controllers::isMultipleValues(value)) return options_.multipleValuesPlaceholder;
    if (controllers::isNotApplicable(value)) return options_.notApplicablePlaceholder;
    // Markers are valid variants, so they are told apart above; only a real absence gets the null
    // placeholder.
    if (!value.isValid()) return options_.nullPlaceholder;
    return {};
}

QString Binding::textFor(const QVariant& value) const {
    return bind::textFor(value, options_);
}

// Without a formatter no text is refused, and errorDescription stays untouched.
bool Binding::valueForText(const QString& text, QVariant* value, QString* errorDescription) const {
    if (options_.formatter) return options_.formatter->getObjectValue(value, text, errorDescription);
    *value = text.isEmpty() ? QVariant() : QVariant(text);
    return true;
}

std::optional<data::AttributeType> Binding::attributeType() const {
    QString path = keyPath_;
    const Object* holder = qobject_cast<const Object*>(source_.data());
    if (auto* controller = qobject_cast<ArrayController*>(source_.data())) {
        if (!path.startsWith(kSelectionPrefix) || controller->selectedObjects().isEmpty())
            return std::nullopt;
        // The first selected object answers for the whole selection.
        holder = controller->selectedObjects().first();
        path = path.mid(kSelectionPrefix.size());
    }
    return attributeTypeAt(holder, path);
}

bool Binding::typedValueFits(QVariant* value, QString* errorDescription) const {
    return !options_.valueTransformerName.isEmpty() ||
           fitsAttribute(attributeType(), value, errorDescription);
}

std::optional<data::AttributeType> attributeTypeAt(const Object* holder, const QString& keyPath) {
    // For "artist.name" lastDot is 6: "artist" leads to the holder and "name" is looked up in its
    // entity. Without a dot it is -1, so mid(0) takes the whole path.
    const int lastDot = int(keyPath.lastIndexOf(QLatin1Char('.')));
    if (holder && lastDot > 0) holder = holder->valueForKeyPath(keyPath.left(lastDot)).value<Object*>();
    if (!holder) return std::nullopt;
    const data::AttributeDescription* attribute = holder->entity().attribute(keyPath.mid(lastDot + 1));
    return attribute ? std::optional(attribute->type) : std::nullopt;
}

// Only integer attributes are checked; other types, an unknown type and an absent value pass
// unchanged.
bool fitsAttribute(std::optional<data::AttributeType> type, QVariant* value, QString* errorDescription) {
    if (type != data::AttributeType::Integer || !value->isValid()) return true;
    double number = 0;
    bool ok = isNumber(*value);
    if (ok) {
        number = doubleValue(*value);
    } else if (value->typeId() == QMetaType::QString) {
        // Read in the user's locale: where the comma is the decimal sign, "1,5" is 1.5 and is
        // refused below as a fraction.
        number = QLocale().toDouble(value->toString().trimmed(), &ok);
    }
    // Infinity equals its own truncation, so it would pass the whole-number test if it were not
    // stopped here.
    if (!ok || !std::isfinite(number)) {
        if (errorDescription) *errorDescription = Binding::tr("Please enter a number.");
        return false;
    }
    if (number != std::trunc(number)) {
        if (errorDescription) *errorDescription = Binding::tr("Please enter a whole number.");
        return false;
    }
    // The text "12" or the double 12.0 becomes the integer 12; a value already of an integer type
    // keeps that type.
    if (!isInteger(*value)) *value = QVariant::fromValue(qint64(number));
    return true;
}

data::Context* Binding::context() const {
    if (auto* object = qobject_cast<Object*>(source_.data())) return object->context();
    if (auto* controller = qobject_cast<ArrayController*>(source_.data()))
        return controller->managedObjectContext();
    return nullptr;
}

void Binding::beginEditing() {
    if (editing_) return;
    editing_ = true;
    // The context is remembered so that endEditing unregisters from the one that was told, even if
    // the source has gone or changed context by then.
    editingContext_ = context();
    if (editingContext_) editingContext_->objectDidBeginEditing(this);
}

// Can be called at any time, as the destructor does: without a pending edit it does nothing.
void Binding::endEditing() {
    if (!editing_) return;
    editing_ = false;
    if (editingContext_) editingContext_->objectDidEndEditing(this);
    editingContext_ = nullptr;
}

bool Binding::reportRefusedText(const QString& text, const QString& errorDescription, bool offerDiscard) {
    return bind::reportRefusedText(widget_ ? widget_->window() : nullptr, text, errorDescription,
                                   offerDiscard) == 1;
}

void Binding::updateEnabled() {
    // The binding itself is the key of the reason, the same one that the destructor forgets.
    if (options_.conditionallySetsEnabled) setEnabledFor(widget_, this, isWritable());
}

} // namespace kit::bind
