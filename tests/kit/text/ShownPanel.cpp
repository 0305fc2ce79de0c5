/*
 * Searches the top-level windows repeatedly while events keep running, so a panel opened after the
 * call is still found.
 */
#include "ShownPanel.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

QWidget* shownPanel(const QString& objectName) {
    QWidget* panel = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == objectName && window->isVisible()) panel = window;
        return panel != nullptr;
    });
    return panel;
}
