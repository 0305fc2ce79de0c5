#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

class KRMDelegado;

// One running copy of the program per user: the first holds a lock file in the data folder and
// listens on a local socket; a later launch finds the lock taken, asks the running copy through the
// socket to bring its window to the front, and ends.
class KRMUnicaCopia : public QObject {
    Q_OBJECT
public:
    // The running copy's guard, which brings `delegado`'s window forward when another launch asks;
    // null when another copy runs (it has been asked to come to the front), or when the data folder
    // cannot be written (the user has been told why).
    static std::unique_ptr<KRMUnicaCopia> tomar(KRMDelegado& delegado);
    ~KRMUnicaCopia() override;

private:
    explicit KRMUnicaCopia(const QString& candado);
    void atender();

    QLockFile candado_;
    QLocalServer servidor_;
    KRMDelegado* delegado_ = nullptr;
};
