#pragma once

#include "HttpResponse.h"

#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace kit::net {

// One request on the wire. It follows redirects itself, only where UrlPolicy allows, keeps to its deadline
// and its size bound, and reports its end exactly once, never from inside the call that started or aborted
// it.
class Transfer : public QObject {
    Q_OBJECT
public:
    enum class Deadline { Whole, Idle }; // the whole exchange, or the longest silence
    struct Limits {
        int timeoutMs;
        qint64 maxBytes;
        Deadline deadline;
    };
    static constexpr int maxRedirects = 5;

    Transfer(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& method,
             const QByteArray& body, Limits limits, QObject* parent = nullptr);
    ~Transfer() override;

    // Ends the transfer with this error, unless it has ended already.
    void abort(const kit::Error& reason);

signals:
    void received(const QByteArray& chunk);
    void progressed(qint64 received, qint64 total); // total is -1 when the server did not say
    // The body is not kept here: it came through received().
    void finished(const kit::net::HttpResponse& response);

private:
    void send();
    void dropReply();
    void onMetaDataChanged();
    void redirect(int status, const QUrl& target);
    void onReadyRead();
    void onFinished();
    void end(kit::Error error);

    QNetworkAccessManager& manager_;
    QNetworkRequest request_;
    QByteArray method_;
    QByteArray body_;
    Limits limits_;
    QNetworkReply* reply_ = nullptr;
    QTimer guard_;
    HttpResponse response_;
    qint64 received_ = 0;
    qint64 total_ = -1;
    int redirects_ = 0;
    bool ended_ = false;
};

} // namespace kit::net
