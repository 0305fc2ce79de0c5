#pragma once

#include <type_traits>

class QWidget;

namespace kit::ui {

namespace detail {
template <class Form, class Widget> Widget* formWidget(void (Form::*)(Widget*));
} // namespace detail

// The widget class a Qt Designer form is set up on (QMainWindow, QDialog, QWidget ...), read from
// the setupUi that uic wrote for it.
template <class Ui> using FormWidget = std::remove_pointer_t<decltype(detail::formWidget(&Ui::setupUi))>;

// Makes the top widget of a form and sets the form up on it, which fills ui's outlets.
template <class Ui> FormWidget<Ui>* makeFromForm(Ui& ui, QWidget* parent = nullptr) {
    auto* widget = new FormWidget<Ui>(parent);
    ui.setupUi(widget);
    return widget;
}

} // namespace kit::ui
