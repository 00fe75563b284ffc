/*
 * Value object for one payment of an invoice; it owns a TNfceTipoPagamentoVO through a unique_ptr
 * that its constructor fills.
 */
#pragma once

#include "model/NfceTipoPagamentoVO.h"
#include "model/VO.h"

class TNfeFormaPagamentoVO final : public TVO {
    QUOR_VO(TNfeFormaPagamentoVO)

    TNfeFormaPagamentoVO();

    int Id = 0;
    int IdNfeCabecalho = 0;
    /* Key matched against the payment type's ID by the association in Describe. */
    int IdNfceTipoPagamento = 0;
    QString Forma;
    long double Valor = 0;
    QString CnpjOperadoraCartao;
    QString Bandeira;
    QString NumeroAutorizacao;
    QString Estorno;
    std::unique_ptr<TNfceTipoPagamentoVO> NfceTipoPagamentoVO;
};
