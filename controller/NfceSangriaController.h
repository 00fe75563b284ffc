#pragma once

#include <QString>

#include "controller/Controller.h"
#include "model/NfceSangriaVO.h"

// Cash withdrawals from the till during a movement.
// The common operations only: Consulta, ConsultaLista, ConsultaObjeto, Insere,
// Altera, Exclui and the list delivery of three tiers.
class TNfceSangriaController : public TController {
public:
    TNfceSangriaController() = delete;

    static QString NomeQualificado() { return QStringLiteral("NfceSangriaController.TNfceSangriaController"); }
    static void Register();
};
