/*
 * Decides from the address alone whether a request or a redirect may go ahead: https to any named
 * server, plain http only to this machine. Nothing is looked up or contacted. A refusal returns
 * false and, if the caller passed a pointer, a sentence saying why.
 */
#include "UrlPolicy.h"

#include <QHostAddress>

namespace kit::net {

namespace {

bool refuse(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

} // namespace

bool UrlPolicy::isAllowed(const QUrl& url, QString* reason) {
    if (!url.isValid() || url.isRelative())
        return refuse(reason, QStringLiteral("The address is not valid."));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return refuse(reason, QStringLiteral("Addresses of the kind \"%1:\" are not allowed.").arg(scheme));
    if (url.host().isEmpty()) return refuse(reason, QStringLiteral("The address names no server."));
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return refuse(reason, QStringLiteral("Only secure (https) addresses are allowed."));
    return true;
}

bool UrlPolicy::isAllowedRedirect(const QUrl& from, const QUrl& to, QString* reason) {
    if (!isAllowed(to, reason)) return false;
    // Stricter than isAllowed(): plain http to the local machine passes there, but not when an
    // https address redirects to it.
    if (from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() != QLatin1String("https"))
        return refuse(reason, QStringLiteral("A secure address may not lead to an insecure one."));
    return true;
}

bool UrlPolicy::isLoopbackHost(const QString& host) {
    QString name = host.toLower();
    // A trailing dot marks a fully qualified name, so "LOCALHOST." matches as well.
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    if (name == QLatin1String("localhost")) return true;
    QHostAddress address;
    // setAddress() accepts only literal IP addresses, so a name that merely resolves to the local
    // machine does not count.
    return address.setAddress(name) && address.isLoopback();
}

} // namespace kit::net
