/*
 * Moves each accepted loopback connection through a cycle: incoming bytes gather in a buffer, one
 * complete request is cut off and recorded, its route is copied, and after the route's delay the
 * answer goes out in pieces as the socket drains. The end of an answer either starts on the next
 * buffered request or closes the connection. Signals and timers drive all of this, so nothing
 * progresses unless the event loop of the server's thread runs.
 */
#include "HttpServer.h"

#include <QTcpSocket>
#include <QUrlQuery>

namespace testing_support {

namespace {

// Limits everything still unparsed on one connection, so later requests waiting behind an answer
// count too.
constexpr qsizetype maxRequestBytes = 16 * 1024 * 1024;
constexpr qint64 pieceBytes = 64 * 1024;
// Checked before a piece is added, so the socket's queue can pass this by up to one piece and its
// framing.
constexpr qint64 maxPendingBytes = 256 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// `answering` spans from the parsed request to the last piece queued, `started` only the part
// after the head; between the two the route's delay runs.
struct HttpServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    bool answering = false; // a request is being answered; a later one waits in the buffer
    bool started = false;   // the head of the answer has been written
    bool keepAlive = true;
    Route route;
    qint64 sent = 0;

    qint64 bodySize() const { return route.generatedBytes > 0 ? route.generatedBytes : route.body.size(); }
    QByteArray piece(qint64 length) const {
        return route.generatedBytes > 0 ? QByteArray(length, 'x') : route.body.mid(sent, length);
    }
};

// The body stays empty, so the default framing announces a Content-Length of 0.
HttpServer::Route HttpServer::Route::redirect(const QByteArray& location, int status) {
    Route route;
    route.status = status;
    route.headers.append({"Location", location});
    return route;
}

// The first match wins; a missing header and an empty one both give an empty value.
QByteArray HttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

HttpServer::HttpServer(int maxConnections, int lifetimeMs, QObject* parent)
    : QObject(parent)
    , maxConnections_(maxConnections) {
    connect(&server_, &QTcpServer::newConnection, this, &HttpServer::accept);
    // Port 0 lets the system pick a free port, which port() then reports.
    server_.listen(QHostAddress::LocalHost, 0);
    lifetime_.setSingleShot(true);
    connect(&lifetime_, &QTimer::timeout, this, [this] {
        server_.close();
        // Iterates over a copy, because abort() emits disconnected and that handler removes the
        // entry from connections_.
        const QList<Connection*> open = connections_;
        for (Connection* connection : open)
            connection->socket->abort();
    });
    lifetime_.start(lifetimeMs);
}

HttpServer::~HttpServer() {
    server_.close();
    const QList<Connection*> open = connections_;
    for (Connection* connection : open) {
        // Cuts only the handlers bound to this server. The destroyed handler has no receiver
        // object, so it stays and frees the Connection when the socket is deleted below.
        connection->socket->disconnect(this);
        connection->socket->abort();
        delete connection->socket;
    }
}

void HttpServer::route(const QString& path, Route route) {
    routes_.insert(path, std::move(route));
}

QUrl HttpServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(port()), pathAndQuery));
}

QList<HttpServer::Request> HttpServer::requests(const QString& path) const {
    QList<Request> matching;
    for (const Request& request : requests_)
        if (request.path == path) matching.append(request);
    return matching;
}

void HttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Counts connections ever accepted, not those open now: closing one does not make room for
        // another.
        if (++accepted_ > maxConnections_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new Connection;
        connection->socket = socket;
        connections_.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readFrom(*connection); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] { sendMore(*connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            connections_.removeOne(connection);
            // Deferred, because abort() can emit this signal while readFrom() or takeRequest() is
            // still using the connection.
            connection->socket->deleteLater();
        });
        // The connection lives as long as its socket, so a pending delayed answer never outlives it.
        connect(socket, &QObject::destroyed, [connection] { delete connection; });
    }
}

void HttpServer::readFrom(Connection& connection) {
    connection.buffer.append(connection.socket->readAll());
    if (connection.buffer.size() > maxRequestBytes) {
        connection.socket->abort();
        return;
    }
    takeRequest(connection);
}

// Runs on new data and again after a kept-alive answer. Until a whole request is there it returns
// with the buffer untouched, and the next arrival parses the head afresh.
void HttpServer::takeRequest(Connection& connection) {
    if (connection.answering) return;
    const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3) {
        connection.socket->abort();
        return;
    }
    Request request;
    request.method = requestLine[0];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Skips lines without a colon or without a name before it; trimming also drops the
        // carriage return left by the split.
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without the header the conversion yields 0, so the request ends at its blank line. With
    // headEnd 50 and a length of 10, 64 bytes are needed, and a 65th already belongs to the next
    // request.
    const qsizetype bodyLength = request.header("Content-Length").toLongLong();
    if (connection.buffer.size() < headEnd + 4 + bodyLength) return;
    request.body = connection.buffer.mid(headEnd + 4, bodyLength);
    connection.buffer.remove(0, headEnd + 4 + bodyLength);
    const QUrl target(QString::fromUtf8(requestLine[1]));
    request.path = target.path();
    request.query = QUrlQuery(target).queryItems(QUrl::FullyDecoded);
    requests_.append(request);

    connection.answering = true;
    connection.sent = 0;
    // A copy, so changing the route during the delay or the sending does not alter this answer.
    connection.route = routes_.value(request.path, Route{404, {}, "not found"});
    // With UntilClose the client learns where the body ends only from the close, so that framing
    // overrides what the request asks for.
    connection.keepAlive = connection.route.framing != Framing::UntilClose &&
                           request.header("Connection").compare("close", Qt::CaseInsensitive) != 0;
    // The socket as context drops the call if it is destroyed first. Even a delay of 0 goes
    // through the event loop, so back-to-back requests do not recurse through sendMore().
    QTimer::singleShot(connection.route.delayMs, connection.socket,
                       [this, &connection] { answer(connection); });
}

void HttpServer::answer(Connection& connection) {
    const Route& route = connection.route;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status) + "\r\n";
    for (const auto& [name, value] : route.headers)
        head += name + ": " + value + "\r\n";
    if (route.framing == Framing::ContentLength)
        head += "Content-Length: " + QByteArray::number(connection.bodySize()) + "\r\n";
    else if (route.framing == Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += connection.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    connection.socket->write(head);
    // Must be set before sendMore(), which otherwise returns at once.
    connection.started = true;
    sendMore(connection);
}

// Called once by answer() and then on each bytesWritten, resuming at `sent`. A 150000-byte body
// goes out as pieces of 65536, 65536 and 18928 bytes; chunked, the first is prefixed with its size
// in hex, 10000.
void HttpServer::sendMore(Connection& connection) {
    if (!connection.started) return;
    QTcpSocket* socket = connection.socket;
    const bool chunked = connection.route.framing == Framing::Chunked;
    while (socket->bytesToWrite() < maxPendingBytes && connection.sent < connection.bodySize()) {
        const QByteArray piece = connection.piece(qMin(pieceBytes, connection.bodySize() - connection.sent));
        connection.sent += piece.size();
        if (chunked)
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            socket->write(piece);
    }
    // The queue is full; the next bytesWritten continues. An empty body passes straight through.
    if (connection.sent < connection.bodySize()) return;
    if (chunked) socket->write("0\r\n\r\n");
    // Both flags are cleared before takeRequest(), which would otherwise ignore a request already
    // buffered.
    connection.started = false;
    connection.answering = false;
    if (connection.keepAlive)
        takeRequest(connection);
    else
        socket->disconnectFromHost();
}

} // namespace testing_support
