#pragma once

#include <QString>
#include <QVariant>

namespace kit {

// Turns a value into text for a control and text typed by the user back into a value. A text the
// formatter refuses is not committed: the control keeps it for the user to correct.
class Formatter {
public:
    virtual ~Formatter() = default;

    virtual QString stringForObjectValue(const QVariant& value) const = 0;
    // False (with a description for the user) when the text is not a value of this formatter.
    virtual bool getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const = 0;
};

} // namespace kit
