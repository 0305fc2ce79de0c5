/*
 * Drives one HTTP exchange through Qt's reply signals, from the address check to a single queued
 * finished signal. Headers lead either to a redirect, which replaces the reply and sends again, or
 * to the recorded status and size; body bytes are counted and passed on as they arrive. Every
 * outcome, including timeout and abort, goes through end(), where the first one wins and later
 * ones are ignored.
 */
#include "Transfer.h"

#include "NetError.h"
#include "UrlPolicy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kit::net {

namespace {

kit::Error timedOut() {
    return failure(Timeout, QStringLiteral("The server did not answer in time."));
}

kit::Error tooLarge() {
    return failure(TooLarge, QStringLiteral("The server's answer is too large."));
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

Transfer::Transfer(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& method,
                   const QByteArray& body, Limits limits, QObject* parent)
    : QObject(parent)
    , manager_(manager)
    , request_(std::move(request))
    , method_(method)
    , body_(body)
    , limits_(limits) {
    // Set before the check, so that a refused request still reports its address.
    response_.url = request_.url();
    QString reason;
    if (!UrlPolicy::isAllowed(request_.url(), &reason)) {
        // Ending inside the constructor works because finished is queued: the creator has time to
        // connect.
        end(failure(Refused, QStringLiteral("The address is not allowed."), reason));
        return;
    }
    // Redirects are followed here rather than by Qt, so that every target passes UrlPolicy first.
    request_.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request_.setTransferTimeout(limits.timeoutMs);
    // The transfer timeout of the request bounds silences; this bounds the whole exchange as well.
    guard_.setSingleShot(true);
    connect(&guard_, &QTimer::timeout, this, [this] { end(timedOut()); });
    guard_.start(limits.timeoutMs);
    send();
}

Transfer::~Transfer() {
    dropReply();
}

void Transfer::abort(const kit::Error& reason) {
    end(reason);
}

void Transfer::send() {
    reply_ = manager_.sendCustomRequest(request_, method_, body_);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &Transfer::onMetaDataChanged);
    connect(reply_, &QNetworkReply::readyRead, this, &Transfer::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &Transfer::onFinished);
}

void Transfer::dropReply() {
    if (!reply_) return;
    // The order matters: abort() emits finished at once, which would otherwise re-enter
    // onFinished(). The reply is deleted later because this may run inside one of its own signals.
    disconnect(reply_, nullptr, this, nullptr);
    if (reply_->isRunning()) reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
}

void Transfer::onMetaDataChanged() {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply_->rawHeader("Location");
    if (isRedirectStatus(status) && !location.isEmpty()) {
        // Location may be relative, so it is resolved against the address of the current hop, not
        // the first one.
        redirect(status, response_.url.resolved(QUrl::fromEncoded(location)));
        return;
    }
    response_.status = status;
    response_.headers = reply_->rawHeaderPairs();
    bool known = false;
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // A missing, unreadable or zero length counts as unknown. A declared length over the limit
    // ends the transfer before any of the body is passed on; onReadyRead() still counts the real
    // bytes.
    total_ = known && length > 0 ? length : -1;
    if (total_ > limits_.maxBytes) end(tooLarge());
}

void Transfer::redirect(int status, const QUrl& target) {
    QString reason;
    if (!UrlPolicy::isAllowedRedirect(response_.url, target, &reason)) {
        end(failure(Refused, QStringLiteral("The server redirected to an address that is not allowed."),
                    reason));
        return;
    }
    // With a limit of 5, five redirects are followed and the sixth fails, which also breaks loops.
    if (++redirects_ > maxRedirects) {
        end(failure(Refused, QStringLiteral("The server redirected too many times.")));
        return;
    }
    // Dropped before the next request so that the redirect page's own body never reaches
    // received().
    dropReply();
    // As browsers do: 303, and 301 or 302 after a POST, go on as a GET without a body.
    if (status == 303 || ((status == 301 || status == 302) && method_ == "POST")) {
        method_ = "GET";
        body_.clear();
        request_.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    response_.url = target;
    request_.setUrl(target);
    // An idle deadline starts afresh for each hop. A whole deadline keeps running, so redirects
    // cannot stretch it.
    if (limits_.deadline == Deadline::Idle) guard_.start(limits_.timeoutMs);
    send();
}

void Transfer::onReadyRead() {
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty()) return;
    received_ += chunk.size();
    // Checked before the chunk is passed on: with a limit of 10 and two chunks of 6, the first is
    // delivered and the second ends the transfer.
    if (received_ > limits_.maxBytes) {
        end(tooLarge());
        return;
    }
    if (limits_.deadline == Deadline::Idle) guard_.start(limits_.timeoutMs);
    emit received(chunk);
    // A slot on received() may have aborted the transfer, and no progress should follow that.
    if (!ended_) emit progressed(received_, total_);
}

void Transfer::onFinished() {
    // Collects bytes still waiting in the reply. If they exceed the limit, end() has cleared
    // reply_, so the check below must come before it is used again.
    onReadyRead();
    if (ended_) return;
    const QNetworkReply::NetworkError code = reply_->error();
    // Tested before the network error, because Qt also reports statuses such as 404 as errors and
    // the status says more. Zero means no headers were recorded.
    if (response_.status != 0 && (response_.status < 200 || response_.status > 299)) {
        end(failure(HttpStatus, QStringLiteral("The server answered with status %1.").arg(response_.status),
                    reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    } else if (code == QNetworkReply::OperationCanceledError) {
        // Our own aborts disconnect first, so this is the request's transfer timeout.
        end(timedOut());
    } else if (code != QNetworkReply::NoError) {
        end(failure(Transport, QStringLiteral("The server could not be reached."), reply_->errorString()));
    } else {
        end({});
    }
}

void Transfer::end(kit::Error error) {
    if (ended_) return;
    ended_ = true;
    guard_.stop();
    dropReply();
    response_.error = std::move(error);
    // Queued with this object as context: nothing is emitted if the transfer is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(response_); }, Qt::QueuedConnection);
}

} // namespace kit::net
