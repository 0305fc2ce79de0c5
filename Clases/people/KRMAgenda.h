#pragma once

#include "kit/contacts/AddressBook.h"
#include "kit/contacts/Contact.h"

#include <QObject>
#include <QStringList>

#include <optional>

class KRMContrladorMatrizConFotos;

// The bridge to the address book: the user's own card, and a card made into a new contact record of
// a contacts controller. It never asks for access; without it every read fails and says so.
class KRMAgenda : public QObject {
    Q_OBJECT
public:
    using Tarjeta = kit::contacts::Contact;
    using Direccion = kit::contacts::PostalAddress;
    using PropiedadDireccion = QString (Direccion::*)() const;

    explicit KRMAgenda(QObject* parent = nullptr);

    // The user's own card with its given and family names, or nothing (after saying so on standard
    // output).
    virtual std::optional<Tarjeta> contactoYo();
    // Reads the card again by its identifier and makes it a new contact of `matriz`, in its context,
    // unless a contact of the store already came from that card.
    virtual void importarContacto(const Tarjeta& contacto, KRMContrladorMatrizConFotos* matriz);

    QStringList descriptoresParaFetch() const;

    // Each picker reads only the card it is given; nothing when the card does not carry its list.
    std::optional<Direccion> elegirDireccion(const Tarjeta& contacto) const;
    std::optional<QString> campoDireccion(const Tarjeta& contacto, const QString& clave,
                                          PropiedadDireccion propiedad) const;
    std::optional<QString> elegirEmail(const Tarjeta& contacto) const;
    std::optional<QString> elegirTelefono(const Tarjeta& contacto) const;
    std::optional<QString> elegirFax(const Tarjeta& contacto) const;
    std::optional<QString> elegirCelular(const Tarjeta& contacto) const;
    std::optional<QString> elegirWebpage(const Tarjeta& contacto) const;

    // The keys asked for when a card is imported; the formatted name names a card that has no
    // structured name.
    const QStringList camposParaFetch;
    const kit::contacts::AddressBook store;
};
