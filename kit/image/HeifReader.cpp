/*
 * Opens a HEIF container held in memory through libheif and hands its primary picture to Qt as a
 * QImage. The constructor parses the bytes and fetches the picture's handle, so size() can answer
 * before read() spends memory on pixels. read() decodes to four interleaved channels, rewrites the
 * samples in place into a layout QImage knows, passes the buffer on without copying it and
 * attaches the colour space found through the handle. Failures are kept as text in error_; without
 * a handle, size() and read() give empty results.
 */
#include "kit/image/HeifReader.h"

#include <QColorSpace>
#include <QPointF>
#include <QRgb>

#include <libheif/heif.h>

namespace kit::image {

namespace {

QString messageOf(const heif_error& error) {
    return QString::fromUtf8(error.message ? error.message : "");
}

// Sets *gamma just for the two pure power curves. Otherwise the caller's 0 stays, which
// QColorSpace ignores for the linear and sRGB curves.
QColorSpace::TransferFunction transferOf(heif_transfer_characteristics transfer, float* gamma) {
    switch (transfer) {
    case heif_transfer_characteristic_linear:
        return QColorSpace::TransferFunction::Linear;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        *gamma = 2.2f;
        return QColorSpace::TransferFunction::Gamma;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        *gamma = 2.8f;
        return QColorSpace::TransferFunction::Gamma;
    default:
        // sRGB itself, and the video curves (BT.709, BT.2020) that are close to it on a display.
        return QColorSpace::TransferFunction::SRgb;
    }
}

QColorSpace colourSpaceOf(const heif_color_profile_nclx& nclx) {
    float gamma = 0;
    const QColorSpace::TransferFunction transfer = transferOf(nclx.transfer_characteristics, &gamma);
    switch (nclx.color_primaries) {
    // Without known primaries there is nothing to build a space from, so the result is an invalid
    // QColorSpace and the transfer curve found above is dropped.
    case heif_color_primaries_unspecified:
        return {};
    case heif_color_primaries_ITU_R_BT_709_5:
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    case heif_color_primaries_SMPTE_EG_432_1:
        return QColorSpace(QColorSpace::Primaries::DciP3D65, transfer, gamma);
    default:
        // Other primaries, such as BT.2020, are built from the white point and the three
        // chromaticities the struct carries beside the code.
        return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                           QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                           QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                           QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer, gamma);
    }
}

// An ICC profile first, as phones embed one; then the nclx description of the coded stream.
QColorSpace colourSpaceOf(const heif_image_handle* handle) {
    if (const size_t size = heif_image_handle_get_raw_color_profile_size(handle); size > 0) {
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(icc);
            // A profile Qt cannot use does not end the search: control falls through to the nclx
            // description.
            if (space.isValid()) return space;
        }
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) return {};
    const QColorSpace space = colourSpaceOf(*nclx);
    // libheif allocated the struct for the caller. Its values have been copied into the colour
    // space, so it can go now.
    heif_nclx_color_profile_free(nclx);
    return space;
}

// libheif hands deep samples at their coded depth (0 to 1023 for 10 bits); QImage wants 16.
void widenTo16Bits(uchar* plane, int stride, int width, int height, int channels, int bits) {
    // The largest coded value. Adding half of it before the division rounds to nearest: at 10
    // bits, 512 becomes (512 × 65535 + 511) / 1023 = 32800, and 1023 becomes exactly 65535. Even
    // at 16 bits the sum stays below 2^32, so quint32 holds it.
    const quint32 top = (1u << bits) - 1;
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes, so the row is located on the byte pointer before the cast to
        // 16-bit samples.
        auto* samples = reinterpret_cast<quint16*>(plane + qsizetype(y) * stride);
        for (int i = 0; i < width * channels; ++i)
            samples[i] = quint16((quint32(samples[i]) * 65535u + top / 2) / top);
    }
}

// Bytes R, G, B, A become the native 32-bit pixels the painter and the scalers are quickest with,
// in place, so a large photo is never held twice.
void swapRedAndBlue(uchar* plane, int stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uchar* pixel = plane + qsizetype(y) * stride;
        // Both pointers cover the same four bytes. qRgba reads all four before the store, so no
        // channel is overwritten too early.
        auto* out = reinterpret_cast<QRgb*>(pixel);
        for (int x = 0; x < width; ++x, pixel += 4)
            out[x] = qRgba(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
}

// Has the signature of QImage's cleanup function; the argument is the heif_image that read()
// passes as cleanup info.
void releaseImage(void* image) {
    heif_image_release(static_cast<heif_image*>(image));
}

} // namespace

HeifReader::HeifReader(const QByteArray& data)
    : data_(data) {
    context_ = heif_context_alloc();
    if (!context_) {
        error_ = QStringLiteral("Out of memory.");
        return;
    }
    // The context goes on reading from data_ after this call, so the member must stay untouched
    // until the context is freed.
    heif_error error = heif_context_read_from_memory_without_copy(context_, data_.constData(),
                                                                  size_t(data_.size()), nullptr);
    if (error.code == heif_error_Ok) error = heif_context_get_primary_image_handle(context_, &handle_);
    // Catches a failure of either call above. A null handle_ is what isOpen() tests, while the
    // context stays for the destructor to free.
    if (error.code != heif_error_Ok) {
        error_ = messageOf(error);
        handle_ = nullptr;
    }
}

HeifReader::~HeifReader() {
    // The handle goes before the context it came from. data_ is destroyed after this body, so the
    // bytes outlive both.
    if (handle_) heif_image_handle_release(handle_);
    if (context_) heif_context_free(context_);
}

bool HeifReader::canRead(const QByteArray& data) {
    if (data.size() < 12) return false;
    // The file type stands at the start, so 64 bytes suffice. A HEIF brand that libheif knows but
    // cannot decode counts as unreadable too.
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(data.constData()),
                               int(qMin<qsizetype>(data.size(), 64))) == heif_filetype_yes_supported;
}

QSize HeifReader::size() const {
    if (!handle_) return {};
    return {heif_image_handle_get_width(handle_), heif_image_handle_get_height(handle_)};
}

QImage HeifReader::read() {
    if (!handle_) return {};
    const bool alpha = heif_image_handle_has_alpha_channel(handle_);
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle_);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle_);
    const bool deep = bits > 8;
    // Always four channels: a picture without alpha gets it opaque, which QImage's RGBX formats want.
    const heif_chroma chroma = !deep                             ? heif_chroma_interleaved_RGBA
                               : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? heif_chroma_interleaved_RRGGBBAA_LE
                                                                 : heif_chroma_interleaved_RRGGBBAA_BE;
    // The default options leave the container's rotation, mirroring and crop switched on, which is
    // why decodeHeif asks for no further turn.
    heif_decoding_options* options = heif_decoding_options_alloc();
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle_, &decoded, heif_colorspace_RGB, chroma, options);
    heif_decoding_options_free(options);
    if (error.code != heif_error_Ok || !decoded) {
        error_ = messageOf(error);
        if (decoded) heif_image_release(decoded);
        return {};
    }

    int stride = 0;
    uchar* plane = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    // No QImage owns the buffer yet, so this exit has to release it by hand.
    if (!plane || width <= 0 || height <= 0) {
        error_ = QStringLiteral("The decoder gave no picture.");
        heif_image_release(decoded);
        return {};
    }
    QImage::Format format;
    if (deep) {
        widenTo16Bits(plane, stride, width, height, 4, bits);
        format = !alpha          ? QImage::Format_RGBX64
                 : premultiplied ? QImage::Format_RGBA64_Premultiplied
                                 : QImage::Format_RGBA64;
    } else {
        swapRedAndBlue(plane, stride, width, height);
        format = !alpha          ? QImage::Format_RGB32
                 : premultiplied ? QImage::Format_ARGB32_Premultiplied
                                 : QImage::Format_ARGB32;
    }
    // The pixels stay in libheif's buffer; the image frees it when its last copy goes.
    QImage image(plane, width, height, stride, format, releaseImage, decoded);
    // This only tags the pixels with their colour space; converting them to sRGB is left to the
    // caller.
    image.setColorSpace(colourSpaceOf(handle_));
    return image;
}

} // namespace kit::image
