#pragma once

#include <QDateTime>
#include <QString>

class QWidget;
namespace kit::controllers {
class ArrayController;
}

// The sales section's print action. Report, footer and view are made anew for each print; a
// cancelled panel or a failed print ends it without a message.
namespace KRMImpresionVentas {

// On the tab "Listado", the sales list of the documents `matrizOpEnc` arranges, titled with the range
// of the filter that arranged them (`desdeAplicado` to `hastaAplicado`, not the pickers' dates if
// they were changed since); on any other tab, or none, the invoice of its first selected document
// with the totals footer.
void imprimir(const QString& pestana, kit::controllers::ArrayController* matrizOpEnc,
              const QDateTime& desdeAplicado, const QDateTime& hastaAplicado, QWidget* ventana);

} // namespace KRMImpresionVentas
