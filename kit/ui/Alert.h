#pragma once

#include <QString>
#include <QStringList>

namespace kit::ui {

// What an alert says and offers. The pressed button is answered by its index in `buttons`.
struct Alert {
    enum class Style { Warning, Informational, Critical };

    QString messageText;
    QString informativeText;
    QStringList buttons; // in order; the first is the default; none means one "OK"
    Style style = Style::Warning;
    // The texts can be selected and copied (an address the user may want to take elsewhere).
    bool selectableText = false;
    // Behind a "Show Details…" button: the technical text behind a plain-words message.
    QString detailedText = {};
};

} // namespace kit::ui
