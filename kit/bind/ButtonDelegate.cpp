/*
 * Draws a push-button in a view's cells and turns mouse and key events on them into clicked
 * signals. Painting and hit testing share buttonRect, so the area that reacts is the area drawn. A
 * press stores its cell in pressed_, paint shows that cell sunken, and the release clears it and
 * decides whether there was a click.
 */
#include "kit/bind/ButtonDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kit::bind {

namespace {

// An option may come without a widget; the application's style then stands in.
QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

ButtonDelegate::ButtonDelegate(const QString& text, const QString& toolTip, QObject* parent)
    : QStyledItemDelegate(parent)
    , text_(text)
    , toolTip_(toolTip) {}

QRect ButtonDelegate::buttonRect(const QStyleOptionViewItem& option) const {
    // One pixel is left free on each side, so a cell of 100 by 30 holds a button of 98 by 28.
    return option.rect.adjusted(1, 1, -1, -1);
}

void ButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption fills in the model's text, so it is cleared after that call; only the cell's
    // background and selection are drawn beneath the button.
    background.text.clear();
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    QStyleOptionButton button;
    button.rect = buttonRect(option);
    button.text = text_;
    button.fontMetrics = option.fontMetrics;
    button.palette = option.palette;
    button.direction = option.direction;
    button.state = QStyle::State_Raised;
    if (option.state & QStyle::State_Enabled) button.state |= QStyle::State_Enabled;
    if (option.state & QStyle::State_MouseOver) button.state |= QStyle::State_MouseOver;
    if (pressed_.isValid() && pressed_ == index)
        button.state = (button.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    styleOf(option)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

QSize ButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    QStyleOptionButton button;
    button.text = text_;
    button.fontMetrics = option.fontMetrics;
    // The ampersand of a mnemonic takes no width. The size depends on the button's text, not on
    // the cell's data.
    const QSize content = option.fontMetrics.size(Qt::TextShowMnemonic, text_);
    return styleOf(option)->sizeFromContents(QStyle::CT_PushButton, &button, content, option.widget);
}

bool ButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    const auto repaint = [&] {
        if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
            view->update(index);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click; without this case every second
    // fast click would be lost.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !buttonRect(option).contains(mouse->position().toPoint()))
            return false;
        pressed_ = index;
        repaint();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Read before pressed_ is cleared. Clearing comes first on every release, so a release
        // elsewhere or with another button leaves no button sunken.
        const bool wasPressed = pressed_.isValid() && pressed_ == index;
        pressed_ = QPersistentModelIndex();
        repaint();
        if (!wasPressed || mouse->button() != Qt::LeftButton) return false;
        // Released away from the button, as with a button widget: no click.
        if (buttonRect(option).contains(mouse->position().toPoint())) emit clicked(index);
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        emit clicked(index);
        return true;
    }
    default:
        return false;
    }
}

bool ButtonDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    // Away from the button, the base class can still show the model's own tool tip.
    if (event->type() != QEvent::ToolTip || toolTip_.isEmpty() || !buttonRect(option).contains(event->pos()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Given the rectangle, Qt hides the tip once the mouse leaves the button.
    QToolTip::showText(event->globalPos(), toolTip_, view, buttonRect(option));
    return true;
}

} // namespace kit::bind
