#pragma once

#include "kit/data/Decimal.h"
#include "kit/data/Object.h"

// One line of a sale document. Its setter keys write the line and then tell the artwork, the
// artwork's collection and its author to read their sales figures again, now and on undo and redo.
class KRMOperacionDetMO : public kit::data::Object {
public:
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    KeyDependencies keyDependencies() const override;

    // Price times quantity, less the line's discount amount, to the currency's minor unit.
    kit::data::Decimal importeExacto() const;
    double importe() const { return importeExacto().toDouble(); }

    // Stores `valor` in the attribute, refreshes the related records and registers the undo step
    // that refreshes them again.
    void asignarValorYActualizar(const QString& atributo, const QVariant& valor);
    // Links another artwork (or none); both the artwork left and the one linked are refreshed.
    void setObraSetter(kit::data::Object* obra);
    // Refreshes the current artwork, its collection and its author.
    void actualizarRelacionados();

    // Over the lines that `formato` selects with `registro` bound to it, the sum of each line's
    // `clave` ("importe" or "cantidad") truncated to an integer. 0 outside a context, when the
    // fetch fails or when it brings back something other than lines.
    static qint64 sumaTruncada(const kit::data::Object& registro, const QString& formato,
                               const QString& clave);

private:
    // The undo (or redo) step: refreshes the line's artwork and `obras` (the artworks an artwork
    // change moved the line between), then registers itself again.
    void registrarActualizacion(const kit::data::ObjectList& obras);
};
