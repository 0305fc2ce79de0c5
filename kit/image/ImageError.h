#pragma once

namespace kit::image {

// The domain of every kit::Error this module reports.
inline constexpr const char* errorDomain = "kit.image";

enum class ErrorCode {
    CannotOpen = 1,    // the file could not be opened for reading
    NotAnImage,        // empty, or not a picture in a format that can be read
    TooLarge,          // more pixels than can be decoded safely
    Damaged,           // the decoder failed, or the file ends before the picture does
    InvalidSize,       // a bound below one pixel
    NoImage,           // nothing to write
    UnsupportedFormat, // no writer for the format asked for
    CannotWrite,       // the encoder or the file system failed
    UnsupportedDepth,  // a sound file whose depth no decoder here reads (a 12-bit JPEG)
};

} // namespace kit::image
