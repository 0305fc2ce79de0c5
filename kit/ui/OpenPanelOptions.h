#pragma once

#include <QString>
#include <QStringList>

namespace kit::ui {

// How an open panel is set up.
struct OpenPanelOptions {
    QString title;
    QString directory;
    QStringList nameFilters;
    bool allowsMultipleSelection = false;
    // The panel chooses one folder instead of files.
    bool canChooseDirectories = false;
};

} // namespace kit::ui
