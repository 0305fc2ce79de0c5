/*
 * Builds GET and form POST requests and hands each to a Transfer that is its child. Short answers
 * are gathered in memory and passed to a callback, while streamed ones are left to the caller's
 * own connections. Either way the transfer deletes itself once it has finished.
 */
#include "HttpClient.h"

#include <memory>

namespace kit::net {

namespace {

QByteArray formEncoded(const QString& text) {
    // Spaces are exempted here and turned into "+" afterwards; a real plus sign is already "%2B"
    // by then, so the two cannot be confused. "a b+c~" becomes "a+b%2Bc%7E".
    QByteArray encoded = text.toUtf8().toPercentEncoding(" *", "~");
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent) {}

Transfer* HttpClient::get(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context, Callback done) {
    auto* transfer = new Transfer(manager_, QNetworkRequest(url), "GET", {},
                                  {timeoutMs, maxBytes, Transfer::Deadline::Whole}, this);
    return collect(transfer, context, std::move(done));
}

Transfer* HttpClient::postForm(const QUrl& url, const Fields& fields, int timeoutMs, qint64 maxBytes,
                               QObject* context, Callback done) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    auto* transfer = new Transfer(manager_, request, "POST", formBody(fields),
                                  {timeoutMs, maxBytes, Transfer::Deadline::Whole}, this);
    return collect(transfer, context, std::move(done));
}

Transfer* HttpClient::stream(const QUrl& url, int idleTimeoutMs, qint64 maxBytes) {
    // A file comes as it is stored, so that its bytes and its Content-Length agree.
    QNetworkRequest request(url);
    request.setRawHeader("Accept-Encoding", "identity");
    auto* transfer =
        new Transfer(manager_, request, "GET", {}, {idleTimeoutMs, maxBytes, Transfer::Deadline::Idle}, this);
    // The caller must connect its slots before control returns to the event loop, or it may miss
    // the signals.
    connect(transfer, &Transfer::finished, transfer, &QObject::deleteLater);
    return transfer;
}

QByteArray HttpClient::formBody(const Fields& fields) {
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(formEncoded(name) + '=' + formEncoded(value));
    return pairs.join('&');
}

Transfer* HttpClient::collect(Transfer* transfer, QObject* context, Callback done) {
    // Shared by the two lambdas below: one appends chunks, the other moves the whole into the
    // answer, and the buffer goes when both connections do.
    auto body = std::make_shared<QByteArray>();
    connect(transfer, &Transfer::received, transfer,
            [body](const QByteArray& chunk) { body->append(chunk); });
    // Connected through the context, so the answer is dropped once the context has gone.
    connect(transfer, &Transfer::finished, context, [body, done = std::move(done)](HttpResponse response) {
        response.body = std::move(*body);
        done(response);
    });
    connect(transfer, &Transfer::finished, transfer, &QObject::deleteLater);
    // Deleting the transfer also aborts its network reply, so a request nobody waits for stops.
    connect(context, &QObject::destroyed, transfer, &QObject::deleteLater);
    return transfer;
}

} // namespace kit::net
