#pragma once

class KRMMO;

// Told of every record a photo well adds, before the well saves.
class KRMCargadorDelegadoProtocolo {
public:
    virtual ~KRMCargadorDelegadoProtocolo() = default;
    virtual void objetoEnCargadorHaSidoAgregado(KRMMO* registro) = 0;
};
