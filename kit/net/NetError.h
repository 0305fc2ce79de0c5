#pragma once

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

} // namespace kit::net
