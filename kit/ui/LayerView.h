#pragma once

#include <QImage>
#include <QWidget>

namespace kit::ui {

// A view that shows a picture as its contents, scaled to fit its bounds with the proportions kept
// and centred (a layer with aspect-fit gravity). No contents draws nothing.
class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(QWidget* parent = nullptr);

    QImage contents() const { return contents_; }
    void setContents(const QImage& contents);
    // Where the contents are drawn, in the view's coordinates; empty without contents.
    QRect contentsRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage contents_;
};

} // namespace kit::ui
