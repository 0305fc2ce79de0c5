#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 that plays scripted answers and records every request. It
// serves only the connections made to it, at most `maxConnections` of them, and stops by itself after
// `lifetimeMs`. Connections are kept alive between answers, except after a body that ends with the
// connection.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    enum class Framing { ContentLength, Chunked, UntilClose };

    struct Route {
        int status = 200;
        Headers headers;
        QByteArray body;
        qint64 generatedBytes = 0; // when set, the body is this many bytes of 'x', made as they are sent
        int delayMs = 0;           // before the answer starts
        Framing framing = Framing::ContentLength;

        static Route redirect(const QByteArray& location, int status = 302);
    };

    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QString, QString>> query; // percent-decoded; a "+" stays a "+"
        Headers headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
    };

    explicit HttpServer(int maxConnections = 64, int lifetimeMs = 120000, QObject* parent = nullptr);
    ~HttpServer() override;

    // An unknown path is answered 404.
    void route(const QString& path, Route route);
    // The address of `pathAndQuery` ("/a/b?c=d") on this server.
    QUrl url(const QString& pathAndQuery) const;
    quint16 port() const { return server_.serverPort(); }

    const QList<Request>& requests() const { return requests_; }
    // Connections neither side has closed yet: once none is left, no answer can still reach a client.
    int openConnections() const { return int(connections_.size()); }
    QList<Request> requests(const QString& path) const;

private:
    struct Connection;

    void accept();
    void readFrom(Connection& connection);
    void takeRequest(Connection& connection);
    void answer(Connection& connection);
    void sendMore(Connection& connection);

    QTcpServer server_;
    QTimer lifetime_;
    QHash<QString, Route> routes_;
    QList<Request> requests_;
    QList<Connection*> connections_;
    int maxConnections_;
    int accepted_ = 0;
};

} // namespace testing_support
