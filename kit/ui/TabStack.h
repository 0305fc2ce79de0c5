#pragma once

#include <QStackedWidget>
#include <QString>
#include <QVariant>

namespace kit::ui {

// Pages shown one at a time, each known by an identifier: the page's "identifier" property (set in
// the form). Selecting another page tells didSelectTabViewItem; selecting the shown one does not.
class TabStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit TabStack(QWidget* parent = nullptr);

    static constexpr const char* identifierProperty = "identifier";

    // The page's identifier as it is set: usually text, but any value (or none) may stand there.
    QVariant identifierAt(int index) const;
    int indexOfIdentifier(const QString& identifier) const; // -1 for none
    // The shown page's identifier; invalid when no page is shown.
    QVariant selectedIdentifier() const;
    // Shows the page of that identifier; nothing when there is none.
    void selectTabViewItemWithIdentifier(const QString& identifier);

signals:
    void didSelectTabViewItem(int index);
};

} // namespace kit::ui
