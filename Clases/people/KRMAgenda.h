#pragma once

#include "kit/contacts/Contact.h"

#include <QObject>

#include <optional>

class KRMContrladorMatrizConFotos;

// The bridge to the address book: the user's own card, and a card made into a contact record.
class KRMAgenda : public QObject {
    Q_OBJECT
public:
    explicit KRMAgenda(QObject* parent = nullptr);

    // The user's own card, or nothing (after saying so on standard output).
    std::optional<kit::contacts::Contact> contactoYo();
    void importarContacto(const kit::contacts::Contact& contacto, KRMContrladorMatrizConFotos* matriz);
};
