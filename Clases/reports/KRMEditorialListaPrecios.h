#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

#include <optional>

class KRMContrladorMatrizConFotos;
class KRMObraMO;

// The price list: one table row per artwork the artworks controller shows (photo, title and
// author, details, price), under a heading naming the selected artist or collection. On request
// it leaves out the artworks with no copy left to sell.
class KRMEditorialListaPrecios : public QOREditorialCtr {
public:
    KRMEditorialListaPrecios(KRMContrladorMatrizConFotos* matrizColecciones,
                             KRMContrladorMatrizConFotos* matrizArtistas,
                             KRMContrladorMatrizConFotos* matrizObras, bool soloDisponibles);

    void componer() override;

    // The artwork's mid-size photo, or the no-photo placeholder at 72 x 72.
    kit::text::Image imagenObra(const KRMObraMO* obra) const;
    // Appends the four cells of the artwork's row to `bloque`; the exhibition report shares it.
    void celdasObra(const KRMObraMO* obra, const std::shared_ptr<kit::text::TextTable>& tabla, int fila,
                    kit::text::AttributedString& bloque) const;

    const QPointer<KRMContrladorMatrizConFotos> matrizColecciones;
    const QPointer<KRMContrladorMatrizConFotos> matrizArtistas;
    const QPointer<KRMContrladorMatrizConFotos> matrizObras;
    const bool soloDisponibles;

private:
    mutable std::optional<kit::text::Image> sinFoto_;
};
