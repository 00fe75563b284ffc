#pragma once

#include <QString>

#include "controller/Controller.h"
#include "model/NfceTurnoVO.h"

// The till's turns (morning, afternoon, ...) on which a movement is opened.
// The common operations only: Consulta, ConsultaLista, ConsultaObjeto, Insere,
// Altera, Exclui and the list delivery of three tiers.
class TNfceTurnoController : public TController {
public:
    TNfceTurnoController() = delete;

    static QString NomeQualificado() { return QStringLiteral("NfceTurnoController.TNfceTurnoController"); }
    static void Register();
};
