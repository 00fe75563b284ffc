#pragma once

#include <QString>

#include "controller/Value.h"

// The payments of a sale. The payment screen stores them one by one (Insere)
// or all at once (InsereLista).
class TNfeFormaPagamentoController {
public:
    TNfeFormaPagamentoController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // Stores every payment of the list, in order, in one transaction: either
    // all of them or none. Every element must be a payment.
    static void InsereLista(TVOList* pListaObjetos);
    // Deletes the payment with that id; the flag is not left in RetornoBoolean.
    static bool Exclui(int pId);
};
