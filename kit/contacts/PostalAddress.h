#pragma once

#include <QString>

namespace kit::contacts {

// A postal address of a card (the street, locality, region, postal code and country of a vCard ADR).
class PostalAddress {
public:
    QString street() const { return street_; }
    void setStreet(const QString& v) { street_ = v; }
    QString city() const { return city_; }
    void setCity(const QString& v) { city_ = v; }
    QString state() const { return state_; }
    void setState(const QString& v) { state_ = v; }
    QString postalCode() const { return postalCode_; }
    void setPostalCode(const QString& v) { postalCode_ = v; }
    QString country() const { return country_; }
    void setCountry(const QString& v) { country_ = v; }

    bool operator==(const PostalAddress&) const = default;

private:
    QString street_;
    QString city_;
    QString state_;
    QString postalCode_;
    QString country_;
};

} // namespace kit::contacts
