/*
 * Offers the formats that both a fixed table and Qt's image writer know, and turns the choice into
 * write options and a file name. The format box holds the central state: its items carry the
 * writer's format name as data, which imageUTType reads back for the other methods. A change of
 * format first shows the controls that apply, then renames the file in an enclosing file dialog,
 * then emits formatChanged. Quality and compression keep their values while hidden, but
 * imageProperties passes each on only for its own format.
 */
#include "kit/ui/ImageSaveOptions.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageWriter>
#include <QLabel>
#include <QSlider>

namespace kit::ui {

namespace {

struct Format {
    const char* name; // as the image writer names it
    const char* title;
    const char* suffix;
};

// The order here is the order in the format box, and the first entry that can be written is the
// initial choice.
const Format kFormats[] = {
    {"jpeg", "JPEG", "jpg"},
    {"png", "PNG", "png"},
    {"tiff", "TIFF", "tiff"},
    {"bmp", "BMP", "bmp"},
};

// The result points into the static table, so nobody frees it. An unknown or empty name gives
// null, as when the box has no items.
const Format* formatNamed(const QByteArray& name) {
    for (const Format& format : kFormats)
        if (name == format.name) return &format;
    return nullptr;
}

// The format a suffix names, among those offered ("jpeg" and "tif" too), or none.
const Format* formatOfSuffix(const QString& suffix) {
    const QString lower = suffix.toLower();
    if (lower == u"jpeg") return formatNamed("jpeg");
    if (lower == u"tif") return formatNamed("tiff");
    for (const Format& format : kFormats)
        if (lower == QLatin1String(format.suffix)) return &format;
    return nullptr;
}

} // namespace

ImageSaveOptions::ImageSaveOptions(QWidget* parent)
    : QWidget(parent)
    , format_(new QComboBox(this))
    , qualityLabel_(new QLabel(tr("Quality:"), this))
    , quality_(new QSlider(Qt::Horizontal, this))
    , compressionLabel_(new QLabel(tr("Compression:"), this))
    , compression_(new QComboBox(this)) {
    format_->setObjectName(QStringLiteral("formatBox"));
    quality_->setObjectName(QStringLiteral("qualitySlider"));
    compression_->setObjectName(QStringLiteral("compressionBox"));

    // Formats whose Qt plugin is absent are left out here, so setImageUTType cannot select them
    // later.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const Format& format : kFormats)
        if (writable.contains(format.name)) format_->addItem(tr(format.title), QByteArray(format.name));
    quality_->setRange(0, 100);
    quality_->setValue(80);
    // setLzw selects by index while lzw reads the data, so each item's data must stay equal to its
    // position.
    compression_->addItem(tr("None"), 0);
    compression_->addItem(tr("LZW"), 1);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Format:"), format_);
    layout->addRow(qualityLabel_, quality_);
    layout->addRow(compressionLabel_, compression_);

    // Connected after the box is filled, so adding the first item neither renames a file nor emits
    // a signal; the controls are therefore set up by hand below.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] {
        showOptionsOfFormat();
        renameInPanel();
        emit formatChanged(imageUTType());
    });
    showOptionsOfFormat();
}

QByteArray ImageSaveOptions::imageUTType() const {
    return format_->currentData().toByteArray();
}

void ImageSaveOptions::setImageUTType(const QByteArray& format) {
    // An unknown format gives -1 and leaves the choice as it was.
    const int index = format_->findData(format);
    if (index >= 0) format_->setCurrentIndex(index);
}

image::WriteOptions ImageSaveOptions::imageProperties() const {
    image::WriteOptions options;
    options.format = imageUTType();
    if (options.format == "jpeg") options.quality = quality();
    if (options.format == "tiff") options.compression = lzw() ? 1 : 0;
    return options;
}

QString ImageSaveOptions::suffix() const {
    const Format* format = formatNamed(imageUTType());
    return format ? QString::fromLatin1(format->suffix) : QString();
}

QString ImageSaveOptions::pathForFormat(const QString& path) const {
    const Format* chosen = formatNamed(imageUTType());
    const QFileInfo file(path);
    if (!chosen || file.fileName().isEmpty()) return path;
    const Format* named = formatOfSuffix(file.suffix());
    if (named == chosen) return path;
    // With PNG chosen, "a/photo.jpg" loses its known suffix and becomes "a/photo.png", while
    // "a/v1.2" keeps its whole name and becomes "a/v1.2.png", since "2" names no format.
    const QString base = named ? file.completeBaseName() : file.fileName();
    return path.left(path.size() - file.fileName().size()) + base + u'.' + QLatin1String(chosen->suffix);
}

double ImageSaveOptions::quality() const {
    return quality_->value() / 100.0;
}

void ImageSaveOptions::setQuality(double quality) {
    // Bounded before scaling: 0.8 sets the slider to 80, and 1.7 sets it to 100.
    quality_->setValue(qRound(qBound(0.0, quality, 1.0) * 100));
}

bool ImageSaveOptions::lzw() const {
    return compression_->currentData().toInt() == 1;
}

void ImageSaveOptions::setLzw(bool lzw) {
    compression_->setCurrentIndex(lzw ? 1 : 0);
}

void ImageSaveOptions::showOptionsOfFormat() {
    const QByteArray format = imageUTType();
    qualityLabel_->setVisible(format == "jpeg");
    quality_->setVisible(format == "jpeg");
    compressionLabel_->setVisible(format == "tiff");
    compression_->setVisible(format == "tiff");
}

// The name typed in the panel takes the new format's suffix, as it will be written.
void ImageSaveOptions::renameInPanel() {
    // Outside a file dialog the cast gives null and only the widget's own controls change.
    auto* panel = qobject_cast<QFileDialog*>(window());
    if (!panel) return;
    panel->setDefaultSuffix(suffix());
    const QStringList chosen = panel->selectedFiles();
    if (chosen.isEmpty()) return;
    const QFileInfo file(chosen.first());
    if (file.fileName().isEmpty()) return;
    // Passing the bare name rather than the full path leaves the dialog in the folder it shows.
    panel->selectFile(pathForFormat(file.fileName()));
}

} // namespace kit::ui
