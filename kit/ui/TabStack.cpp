/*
 * Finds and selects stacked pages by a dynamic property on each page widget, read afresh on every
 * call, so no separate table has to be kept in step.
 */
#include "kit/ui/TabStack.h"

namespace kit::ui {

TabStack::TabStack(QWidget* parent)
    : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, &TabStack::didSelectTabViewItem);
}

QVariant TabStack::identifierAt(int index) const {
    QWidget* page = widget(index);
    return page ? page->property(identifierProperty) : QVariant();
}

int TabStack::indexOfIdentifier(const QString& identifier) const {
    for (int i = 0; i < count(); ++i) {
        const QVariant id = identifierAt(i);
        // The type is checked first because toString would also turn the number 3 into "3". Of
        // duplicates, the lowest index wins.
        if (id.metaType() == QMetaType::fromType<QString>() && id.toString() == identifier) return i;
    }
    return -1;
}

QVariant TabStack::selectedIdentifier() const {
    return currentIndex() < 0 ? QVariant() : identifierAt(currentIndex());
}

void TabStack::selectTabViewItemWithIdentifier(const QString& identifier) {
    const int index = indexOfIdentifier(identifier);
    if (index >= 0) setCurrentIndex(index);
}

} // namespace kit::ui
