/*
 * Movimento record holding foreign key ids, opening and closing dates with times as text, eleven
 * long double totals, a status, five owned associated objects and three owned child lists.
 * IdNfceCaixa, IdNfceOperador, IdNfceTurno, IdEmpresa and IdGerenteSupervisor are the keys that
 * Describe pairs with the matching pointer members.
 */
#pragma once

#include "model/EmpresaVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceFechamentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceSangriaVO.h"
#include "model/NfceSuprimentoVO.h"
#include "model/NfceTurnoVO.h"
#include "model/VO.h"

class TNfceMovimentoVO final : public TVO {
    QUOR_VO(TNfceMovimentoVO)

    TNfceMovimentoVO();

    int Id = 0;
    int IdNfceCaixa = 0;
    int IdNfceOperador = 0;
    int IdNfceTurno = 0;
    int IdEmpresa = 0;
    int IdGerenteSupervisor = 0;
    TDateTime DataAbertura = 0;
    QString HoraAbertura;
    TDateTime DataFechamento = 0;
    QString HoraFechamento;
    long double TotalSuprimento = 0;
    long double TotalSangria = 0;
    long double TotalNaoFiscal = 0;
    long double TotalVenda = 0;
    long double TotalDesconto = 0;
    long double TotalAcrescimo = 0;
    long double TotalFinal = 0;
    long double TotalRecebido = 0;
    long double TotalTroco = 0;
    long double TotalCancelado = 0;
    QString StatusMovimento;
    std::unique_ptr<TNfceCaixaVO> NfceCaixaVO;
    std::unique_ptr<TEmpresaVO> NfceEmpresaVO;
    std::unique_ptr<TNfceTurnoVO> NfceTurnoVO;
    std::unique_ptr<TNfceOperadorVO> NfceOperadorVO;
    /* Same type as NfceOperadorVO; a second instance joined through IdGerenteSupervisor instead of
       IdNfceOperador. */
    std::unique_ptr<TNfceOperadorVO> NfceGerenteVO;
    std::unique_ptr<TObjectList<TNfceFechamentoVO>> ListaNfceFechamentoVO;
    std::unique_ptr<TObjectList<TNfceSuprimentoVO>> ListaNfceSuprimentoVO;
    std::unique_ptr<TObjectList<TNfceSangriaVO>> ListaNfceSangriaVO;
};
