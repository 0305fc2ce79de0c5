#pragma once

#include <QString>
#include <QUrl>

namespace kit::net {

// Which addresses the program may talk to: https anywhere, plain http only to this computer (the
// loopback addresses and "localhost"), no other scheme.
class UrlPolicy {
public:
    static bool isAllowed(const QUrl& url, QString* reason = nullptr);
    // A redirect goes only where isAllowed says, and never from https down to http.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to, QString* reason = nullptr);
    static bool isLoopbackHost(const QString& host);
};

} // namespace kit::net
