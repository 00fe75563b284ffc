#pragma once

#include <QString>

#include "controller/Controller.h"
#include "model/NfceFechamentoVO.h"

// The amounts counted when a movement is closed.
// The common operations only: Consulta, ConsultaLista, ConsultaObjeto, Insere,
// Altera, Exclui and the list delivery of three tiers.
class TNfceFechamentoController : public TController {
public:
    TNfceFechamentoController() = delete;

    static QString NomeQualificado() { return QStringLiteral("NfceFechamentoController.TNfceFechamentoController"); }
    static void Register();
};
