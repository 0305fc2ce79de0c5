#include "people/KRMAgenda.h"

#include <cstdio>

KRMAgenda::KRMAgenda(QObject* parent)
    : QObject(parent) {}

std::optional<kit::contacts::Contact> KRMAgenda::contactoYo() {
    std::printf("No hay Yo elegido o no hubo permiso\n");
    std::fflush(stdout);
    return std::nullopt;
}

void KRMAgenda::importarContacto(const kit::contacts::Contact&, KRMContrladorMatrizConFotos*) {}
