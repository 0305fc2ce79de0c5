#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QWidget>

namespace kit::ui {

// Controls one view, made on the first call of view() and kept; viewDidLoad runs once, right after.
// It may carry a toolbar, which the window that shows the view installs. Subclasses made from a form
// derive from FormViewController.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The view, made now when it has not been made yet; null when there is none to make.
    QWidget* view();
    bool isViewLoaded() const { return !view_.isNull(); }

    // The controller's toolbar, which it owns; may be null.
    QToolBar* toolbar() const { return toolbar_; }
    void setToolbar(QToolBar* toolbar);

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

protected:
    // Makes the view; the base makes none.
    virtual QWidget* loadView() { return nullptr; }
    virtual void viewDidLoad() {}

private:
    QPointer<QWidget> view_;
    QPointer<QToolBar> toolbar_;
    QString title_;
    bool loadTried_ = false;
};

} // namespace kit::ui
