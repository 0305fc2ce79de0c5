/*
 * Links the text name of each record class to a way of making it: one call gives the object
 * factory a name and a maker function for each class listed. Records can then be built from a name
 * alone, so the call has to come before the first record that is built that way.
 */
#include "store/ClasesDeRegistro.h"

#include "store/KRMCertificadoMO.h"
#include "store/KRMColeccionMO.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMCurriculumMO.h"
#include "store/KRMDisciplinaMO.h"
#include "store/KRMFleteMO.h"
#include "store/KRMFotoVariasMO.h"
#include "store/KRMImpuestoMO.h"
#include "store/KRMMuestraDetInvitadoMO.h"
#include "store/KRMMuestraDetObraMO.h"
#include "store/KRMMuestraEncMO.h"
#include "store/KRMObraMO.h"
#include "store/KRMOperacionDetMO.h"
#include "store/KRMOperacionEncMO.h"
#include "store/KRMPagoMO.h"
#include "store/KRMPremioMO.h"
#include "store/KRMPrensaMO.h"
#include "store/KRMRepresentacionMO.h"
#include "store/KRMTipoImpuestoMO.h"
#include "store/KRMTipoPagoMO.h"
#include "store/KRMVivoMO.h"

namespace {

// The maker captures nothing, since the template argument already fixes the type. Registro must be
// constructible without arguments, and the bare pointer returned by new has no owner until the
// caller takes it.
template <class Registro> void registrar(const char* nombre) {
    kit::data::ObjectFactory::registerClass(QString::fromLatin1(nombre), [] { return new Registro; });
}

} // namespace

void registrarClasesDeRegistro() {
    // Class and text are given separately and the compiler does not compare them, so a slip would
    // build one class under the name of another.
    registrar<KRMConfiguracionMO>("KRMConfiguracionMO");
    registrar<KRMContactoMO>("KRMContactoMO");
    registrar<KRMObraMO>("KRMObraMO");
    registrar<KRMColeccionMO>("KRMColeccionMO");
    registrar<KRMMuestraEncMO>("KRMMuestraEncMO");
    registrar<KRMPremioMO>("KRMPremioMO");
    registrar<KRMPrensaMO>("KRMPrensaMO");
    registrar<KRMFotoVariasMO>("KRMFotoVariasMO");
    registrar<KRMOperacionEncMO>("KRMOperacionEncMO");
    registrar<KRMOperacionDetMO>("KRMOperacionDetMO");
    registrar<KRMImpuestoMO>("KRMImpuestoMO");
    registrar<KRMTipoImpuestoMO>("KRMTipoImpuestoMO");
    registrar<KRMPagoMO>("KRMPagoMO");
    registrar<KRMTipoPagoMO>("KRMTipoPagoMO");
    registrar<KRMFleteMO>("KRMFleteMO");
    registrar<KRMRepresentacionMO>("KRMRepresentacionMO");
    registrar<KRMCertificadoMO>("KRMCertificadoMO");
    registrar<KRMDisciplinaMO>("KRMDisciplinaMO");
    registrar<KRMMuestraDetObraMO>("KRMMuestraDetObraMO");
    registrar<KRMMuestraDetInvitadoMO>("KRMMuestraDetInvitadoMO");
    registrar<KRMCurriculumMO>("KRMCurriculumMO");
    registrar<KRMVivoMO>("KRMVivoMO");
}
