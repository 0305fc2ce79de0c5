#pragma once

class QMimeData;
class QString;

namespace kit::image {

// The picture a drag or a pasteboard carries is the first URL's file when that is a local file that
// exists, otherwise its image data (a decoded image, or bytes of an image/* type).

// Whether a picture can be made from it: the file or the bytes read as a picture by their header.
bool canMakeImage(const QMimeData& data);
// Whether that picture also decodes to the end: a damaged or truncated file passes the header test
// of canMakeImage and fails here. Decodes at a small size, so it stays cheap for large photos.
bool decodesImage(const QMimeData& data);
// The local file the picture comes from; empty when it comes from image data.
QString imageFileOf(const QMimeData& data);

} // namespace kit::image
