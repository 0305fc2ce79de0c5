#pragma once

#include "kit/image/Writing.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;

namespace kit::ui {

// The image options of a save panel, shown as its accessory: the file format (JPEG, PNG, TIFF, BMP,
// those this machine writes), the JPEG quality and the TIFF compression. While it sits in a save
// panel, choosing a format gives the panel's file name that format's suffix. Read it once the panel
// has closed.
class ImageSaveOptions : public QWidget {
    Q_OBJECT
public:
    explicit ImageSaveOptions(QWidget* parent = nullptr);

    // The chosen format as the image writer names it: "jpeg", "png", "tiff", "bmp".
    QByteArray imageUTType() const;
    void setImageUTType(const QByteArray& format);
    // How to write it: the format with its quality (JPEG) or compression (TIFF).
    image::WriteOptions imageProperties() const;
    // The file-name suffix of the chosen format, without the dot.
    QString suffix() const;
    // `path` named for the chosen format: a suffix of another offered format gives way to the
    // chosen one's, a name with none or any other suffix gets it; the format's own ("jpeg" too)
    // stays.
    QString pathForFormat(const QString& path) const;

    // What the panel shows: JPEG quality from 0 to 1, TIFF compressed with LZW or not at all.
    double quality() const;
    void setQuality(double quality);
    bool lzw() const;
    void setLzw(bool lzw);

signals:
    void formatChanged(const QByteArray& format);

private:
    void showOptionsOfFormat();
    void renameInPanel();

    QComboBox* format_;
    QLabel* qualityLabel_;
    QSlider* quality_;
    QLabel* compressionLabel_;
    QComboBox* compression_;
};

} // namespace kit::ui
