#pragma once

#include "kit/text/AttributedString.h"

#include <QByteArray>

namespace kit::text {

// Writes attributed text as a Rich Text Format document, the form every word processor opens:
// fonts with their size, bold and italic, colours, paragraphs with their alignment and tab stops,
// line breaks, tabs, page breaks, and the cells of text tables as the rows of RTF tables. Pictures
// are left out. Text outside ASCII is written as Unicode escapes, so the bytes are plain ASCII.
class RtfWriter {
public:
    // The width the tables of the text share, in points (a page less its margins).
    explicit RtfWriter(double tableWidth = 523);

    QByteArray write(const AttributedString& text) const;

private:
    double tableWidth_;
};

} // namespace kit::text
