#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace kit {

// Turns a model value into what a control shows (a number into a colour, a URL into an image), and
// back where it can. Bindings name transformers; the program registers them by name at start-up.
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant& value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant reverseTransformedValue(const QVariant& value) const { return value; }

    // The registry. Registering a name again replaces the earlier transformer.
    static void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString& name);
    static const ValueTransformer* valueTransformerForName(const QString& name);
};

} // namespace kit
