#pragma once

#include <QString>

#include "controller/Controller.h"
#include "model/NfceTipoPagamentoVO.h"

// The payment types that the payment screen offers. Read-only here: Consulta,
// ConsultaLista, the list delivery of three tiers and NfceTipoPagamento. It has
// no ConsultaObjeto, Insere, Altera or Exclui, so those names fail in the
// dispatcher's lookup.
class TNfceTipoPagamentoController : public TController {
public:
    TNfceTipoPagamentoController() = delete;

    static QString NomeQualificado() {
        return QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController");
    }
    static void Register();

    // ObjetoRetorno receives the first matching payment type.
    static void NfceTipoPagamento(const QString& pFiltro);
};
