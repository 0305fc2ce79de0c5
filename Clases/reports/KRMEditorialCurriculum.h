#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

class KRMContrladorMatrizConFotos;

// The curriculum of one contact: the name, the biography, and the dated lists of the prizes and
// exhibitions of its artworks and of the press reviews its press controller arranges. Flowing text
// without tables, printed and also saved as a document.
class KRMEditorialCurriculum : public QOREditorialCtr {
public:
    KRMEditorialCurriculum(KRMContrladorMatrizConFotos* matrizContactos,
                           KRMContrladorMatrizConFotos* matrizPrensa);

    void componer() override;

    const QPointer<KRMContrladorMatrizConFotos> matrizContactos;
    const QPointer<KRMContrladorMatrizConFotos> matrizPrensa;
};
