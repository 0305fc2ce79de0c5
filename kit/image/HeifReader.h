#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct heif_context;
struct heif_image_handle;

namespace kit::image {

// The primary picture of a HEIF file (HEIC, as phones write it) through libheif, whose decoder Qt
// lacks. The picture comes upright (the file's rotation, mirroring and crop applied), at 16 bits a
// channel when coded deeper than 8, and with the colour space of its ICC or nclx profile.
class HeifReader {
public:
    // The bytes must stay unchanged while the reader lives; the reader shares them, never copies.
    explicit HeifReader(const QByteArray& data);
    ~HeifReader();
    HeifReader(const HeifReader&) = delete;
    HeifReader& operator=(const HeifReader&) = delete;

    // Whether the bytes announce a HEIF file that libheif can decode.
    static bool canRead(const QByteArray& data);

    // False when the container could not be parsed; errorString says why.
    bool isOpen() const { return handle_ != nullptr; }
    QSize size() const; // upright
    // Null on failure, with errorString set.
    QImage read();
    QString errorString() const { return error_; }

private:
    QByteArray data_;
    heif_context* context_ = nullptr;
    heif_image_handle* handle_ = nullptr;
    QString error_;
};

} // namespace kit::image
