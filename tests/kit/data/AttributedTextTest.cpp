/*
 * Checks how text is turned into HTML, how both forms survive storage, and what happens to stored
 * bytes that are not in the expected form. Such bytes come back as their own plain text, so
 * nothing the user had is lost.
 */
#include "kit/data/AttributedText.h"

#include <gtest/gtest.h>

using kit::AttributedText;

namespace {

TEST(AttributedText, PlainTextBecomesEscapedHtmlWithLineBreaks) {
    // Both \n and \r\n become a single <br>, while string() keeps the original line endings
    // untouched.
    const AttributedText text = AttributedText::fromPlainText("a < b\nc & \"d\"\r\ne");
    EXPECT_EQ(text.html(), "a &lt; b<br>c &amp; &quot;d&quot;<br>e");
    EXPECT_EQ(text.string(), "a < b\nc & \"d\"\r\ne");
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(AttributedText::fromPlainText("").isEmpty());
}

TEST(AttributedText, StorageKeepsHtmlAndPlainText) {
    const AttributedText original = AttributedText::fromHtml("<p><b>Mar</b> en calma</p>", "Mar en calma");
    const AttributedText back = AttributedText::fromStorage(original.toStorage());
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.html(), original.html());
    EXPECT_EQ(back.string(), "Mar en calma");
}

TEST(AttributedText, UnreadableStorageIsKeptAsPlainText) {
    // The cases are text that is not JSON, a wrong type for html, an array in place of an object,
    // and an object without html. A partly usable string field is not picked out: the whole input
    // becomes the text.
    for (const char* bytes :
         {"notas de 2019", "{\"html\": 5, \"string\": \"x\"}", "[1, 2]", "{\"string\": \"x\"}"}) {
        SCOPED_TRACE(bytes);
        const AttributedText text = AttributedText::fromStorage(QByteArray(bytes));
        EXPECT_EQ(text.string(), QString::fromUtf8(bytes));
    }
    EXPECT_TRUE(AttributedText::fromStorage(QByteArray()).isEmpty());
}

} // namespace
