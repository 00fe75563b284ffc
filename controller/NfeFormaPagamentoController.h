#pragma once

#include <QString>

#include "controller/Value.h"

class TNfeFormaPagamentoVO;

// The payments of a sale. The payment screen stores them one by one (Insere)
// or all at once (InsereLista).
class TNfeFormaPagamentoController {
public:
    TNfeFormaPagamentoController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // Stores the payment: its sale must exist and be open, its amount above
    // zero (kept in cents); the id is the database's.
    static void Insere(TNfeFormaPagamentoVO* pObjeto);
    // Changes a payment of an open sale, with the same checks.
    static bool Altera(TNfeFormaPagamentoVO* pObjeto);
    // Stores every payment of the list, in order, in one transaction: either
    // all of them or none. Every element must be a payment.
    static void InsereLista(TVOList* pListaObjetos);
    // Deletes the payment with that id, of a sale still open; the flag is not left in RetornoBoolean.
    static bool Exclui(int pId);
};
