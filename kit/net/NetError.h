#pragma once

#include "kit/core/Error.h"

#include <QString>

namespace kit::net {

inline constexpr const char* errorDomain = "kit.net";

// The codes of kit::Error in errorDomain.
enum NetError {
    Refused = 1, // an address, or a redirect to one, that UrlPolicy does not allow
    Timeout,
    TooLarge,
    HttpStatus, // the server answered with a status outside 2xx
    Transport,  // no answer: unreachable host, broken connection, TLS failure
    Cancelled,
    Unverified, // a download without a valid signature
    WriteFailed,
};

// A failure as one line: its description, then its reason when it has one.
inline QString errorText(const kit::Error& error) {
    return error.reason.isEmpty() ? error.description : error.description + u' ' + error.reason;
}

inline kit::Error failure(NetError code, const QString& description, const QString& reason = {}) {
    return {errorDomain, code, description, reason};
}

} // namespace kit::net
