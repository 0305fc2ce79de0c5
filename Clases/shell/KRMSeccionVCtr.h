#pragma once

#include "kit/ui/ViewController.h"

// A section of the console whose own controller has not been written yet: the view of its form
// name, empty, with an empty toolbar.
class KRMSeccionVCtr : public kit::ui::ViewController {
    Q_OBJECT
public:
    explicit KRMSeccionVCtr(const QString& nombreNib, QObject* parent = nullptr);

    QString nombreNib() const { return nombreNib_; }

protected:
    QWidget* loadView() override;

private:
    QString nombreNib_;
};
