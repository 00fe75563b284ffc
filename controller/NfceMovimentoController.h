#pragma once

#include <QString>

#include "controller/Controller.h"
#include "model/NfceMovimentoVO.h"

// The till's movements: a till opened by an operator on a turn, with its totals.
// The common operations, plus IniciaMovimento, which hands the stored movement
// back through ObjetoRetorno.
class TNfceMovimentoController : public TController {
public:
    TNfceMovimentoController() = delete;

    static QString NomeQualificado() { return QStringLiteral("NfceMovimentoController.TNfceMovimentoController"); }
    static void Register();

    // Stores the movement; ObjetoRetorno receives it read back, with its lists.
    static void IniciaMovimento(TNfceMovimentoVO* pObjeto);
};
