#pragma once

#include "kit/format/Formatter.h"

#include <QString>

#include <memory>

namespace kit::bind {

// How a binding turns the model's value into what its control shows, and back.
struct Options {
    // A ValueTransformer registered under this name, applied before the formatter.
    QString valueTransformerName;
    // Text controls and table cells show the value through it and read typed text with it; a text it
    // refuses is not committed.
    std::shared_ptr<const Formatter> formatter;

    // What a control shows when there is no one value to show.
    QString noSelectionPlaceholder = QStringLiteral("No Selection");
    QString multipleValuesPlaceholder = QStringLiteral("Multiple Values");
    QString notApplicablePlaceholder = QStringLiteral("Not Applicable");
    QString nullPlaceholder;

    // A text control writes on every keystroke instead of when the edit ends.
    bool continuouslyUpdatesValue = false;
    // With nothing to edit (no selection, a key the objects do not know) the control cannot be used.
    bool conditionallySetsEnabled = true;
};

} // namespace kit::bind
