#pragma once

#include <QString>

#include <utility>

namespace kit {

// What a failing routine reports: where it came from (domain, code) and what to tell the user.
struct Error {
    QString domain;
    int code = 0;
    QString description; // the alert's message
    QString reason;      // the alert's informative text; may be empty

    bool isSet() const { return !domain.isEmpty() || code != 0 || !description.isEmpty(); }
};

// Fills *error when the caller asked for it.
inline void setError(Error* error, Error value) {
    if (error) *error = std::move(value);
}

} // namespace kit
