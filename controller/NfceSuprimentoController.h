#pragma once

#include <QString>

#include "controller/Controller.h"
#include "model/NfceSuprimentoVO.h"

// Cash added to the till during a movement.
// The common operations only: Consulta, ConsultaLista, ConsultaObjeto, Insere,
// Altera, Exclui and the list delivery of three tiers.
class TNfceSuprimentoController : public TController {
public:
    TNfceSuprimentoController() = delete;

    static QString NomeQualificado() { return QStringLiteral("NfceSuprimentoController.TNfceSuprimentoController"); }
    static void Register();
};
