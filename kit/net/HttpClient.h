#pragma once

#include "HttpResponse.h"
#include "Transfer.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace kit::net {

// Requests whose answers come back on this thread, once, and never from inside the call that made
// them. Every request is bounded in time and size and goes only where UrlPolicy allows, redirects too.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Fields = QList<std::pair<QString, QString>>;
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(QObject* parent = nullptr);

    // `done` runs unless `context` (never null) has gone first; the request is then dropped. The returned
    // transfer may be aborted until it finishes; it deletes itself afterwards.
    Transfer* get(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context, Callback done);
    // A POST of formBody(fields).
    Transfer* postForm(const QUrl& url, const Fields& fields, int timeoutMs, qint64 maxBytes,
                       QObject* context, Callback done);
    // A GET whose body is handed over chunk by chunk through Transfer::received, for answers too big to
    // hold; `idleTimeoutMs` bounds every silence rather than the whole.
    Transfer* stream(const QUrl& url, int idleTimeoutMs, qint64 maxBytes);

    // application/x-www-form-urlencoded as an HTML form writes it: fields in the given order, UTF-8,
    // letters, digits and "*-._" as they are, a space as "+", every other byte as %XX.
    static QByteArray formBody(const Fields& fields);

private:
    Transfer* collect(Transfer* transfer, QObject* context, Callback done);

    QNetworkAccessManager manager_;
};

} // namespace kit::net
