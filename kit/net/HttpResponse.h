#pragma once

#include "kit/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace kit::net {

// What one request brought back. A failed request still carries whatever status and body arrived
// (an error page, say), bounded as the request asked.
struct HttpResponse {
    int status = 0; // 0 when no answer arrived
    QUrl url;       // where the answer came from, after redirects
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    kit::Error error; // unset when the request succeeded with a 2xx status

    bool ok() const { return !error.isSet(); }
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
};

} // namespace kit::net
