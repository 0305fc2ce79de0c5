/*
 * Pins down which addresses may be fetched. A table of URLs goes through UrlPolicy::isAllowed,
 * which has to return the expected verdict and say why when it refuses. A second test gives
 * isAllowedRedirect pairs of addresses, because a target that is fine by itself can still be
 * refused for the address it is reached from.
 */
#include "kit/net/UrlPolicy.h"

#include <gtest/gtest.h>

using kit::net::UrlPolicy;

TEST(UrlPolicy, AllowsHttpsAnywhereAndHttpOnlyToThisComputer) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.example.com/comunicacion_soft/consulta_actualizacion.php?version=1.0", true},
        {"HTTPS://Example.COM/a", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://127.45.6.7/a", true},
        {"http://localhost:9/a", true},
        {"http://LOCALHOST./a", true},
        {"http://[::1]:8080/a", true},
        {"http://www.example.com/a", false},
        {"http://10.0.0.1/a", false},
        {"http://128.0.0.1/a", false},
        {"http://localhost.example.com/a", false},
        {"http://127.0.0.1@example.com/a", false},
        {"http://[::2]/a", false},
        {"file:///etc/passwd", false},
        {"data:text/plain,hello", false},
        {"qrc:/resources/a.png", false},
        {"ftp://ftp.example.com/a", false},
        {"https:///no-host", false},
        {"/relative/path", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        QString reason;
        EXPECT_EQ(UrlPolicy::isAllowed(QUrl(c.url), &reason), c.allowed);
        // The reason must be empty exactly when the URL is allowed. It is declared inside the
        // loop, so no row sees the text of the row before.
        EXPECT_EQ(reason.isEmpty(), c.allowed);
    }
}

TEST(UrlPolicy, RedirectsNeverLeaveHttps) {
    const QUrl secure("https://www.example.com/a");
    const QUrl local("http://127.0.0.1:8080/b");
    EXPECT_TRUE(UrlPolicy::isAllowedRedirect(secure, QUrl("https://cdn.example.com/b")));
    EXPECT_TRUE(UrlPolicy::isAllowedRedirect(local, QUrl("http://localhost:8080/c")));
    EXPECT_FALSE(UrlPolicy::isAllowedRedirect(secure, local));
    EXPECT_FALSE(UrlPolicy::isAllowedRedirect(local, QUrl("file:///etc/passwd")));
}
