#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;

namespace kit::ui {

// Keeps a table's columns as wide as what they show (their widest cell, or their title) within
// the table's width: the name columns share what is left over. A table too narrow for all of them
// keeps every column whole and scrolls sideways. Sizes follow the rows and the table's width; the
// fitter belongs to the table.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* view, QList<int> nameColumns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitSoon();
    void fit();

    QPointer<QTableView> view_;
    const QObject* table_;
    const QObject* viewport_;
    QList<int> nameColumns_;
    bool scheduled_ = false;
};

} // namespace kit::ui
