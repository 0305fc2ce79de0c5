#pragma once

#include <QObject>
#include <QPointer>

class KRMAgenda;
class KRMContrladorMatrizConFotos;

// Holds an address-book bridge and the contacts controller that its imports go to.
class KRMManejadorAgenda : public QObject {
    Q_OBJECT
public:
    explicit KRMManejadorAgenda(QObject* parent = nullptr)
        : QObject(parent) {}

    QPointer<KRMAgenda> agenda;
    QPointer<KRMContrladorMatrizConFotos> matrizContactos;
};
