/*
 * Declares the record behind NFE_CABECALHO: scalar fields first, then owned child objects and
 * lists. Ids and codes are mostly ints, amounts are long double, dates are TDateTime and free text
 * is QString; every scalar starts at zero or empty. The nineteen unique_ptr members own their
 * children, so destroying a header releases every child object and list it holds.
 */
#pragma once

#include "model/EmpresaVO.h"
#include "model/NfeAcessoXmlVO.h"
#include "model/NfeCanaVO.h"
#include "model/NfeCteReferenciadoVO.h"
#include "model/NfeCupomFiscalReferenciadoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeDuplicataVO.h"
#include "model/NfeEmitenteVO.h"
#include "model/NfeFaturaVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeLocalEntregaVO.h"
#include "model/NfeLocalRetiradaVO.h"
#include "model/NfeNfReferenciadaVO.h"
#include "model/NfeProcessoReferenciadoVO.h"
#include "model/NfeProdRuralReferenciadaVO.h"
#include "model/NfeReferenciadaVO.h"
#include "model/NfeTransporteVO.h"
#include "model/TributOperacaoFiscalVO.h"
#include "model/VO.h"

class TNfeCabecalhoVO final : public TVO {
    QUOR_VO(TNfeCabecalhoVO)

    TNfeCabecalhoVO();

    int Id = 0;
    QString Numero;
    QString Serie;
    TDateTime DataHoraEmissao = 0;
    QString ChaveAcesso;
    QString DigitoChaveAcesso;
    /* IdNfceMovimento, IdVendedor, IdVendaCabecalho, IdEmpresa, IdFornecedor and IdCliente are the
       columns Describe maps with ldNone. */
    int IdNfceMovimento = 0;
    int IdVendedor = 0;
    int IdTributOperacaoFiscal = 0;
    int IdVendaCabecalho = 0;
    /* EmpresaVO is associated by matching its ID to this value's column, ID_EMPRESA. */
    int IdEmpresa = 0;
    int IdFornecedor = 0;
    int IdCliente = 0;
    int UfEmitente = 0;
    QString CodigoNumerico;
    QString NaturezaOperacao;
    int IndicadorFormaPagamento = 0;
    QString CodigoModelo;
    TDateTime DataHoraEntradaSaida = 0;
    int TipoOperacao = 0;
    int LocalDestino = 0;
    int CodigoMunicipio = 0;
    int FormatoImpressaoDanfe = 0;
    int TipoEmissao = 0;
    int Ambiente = 0;
    int FinalidadeEmissao = 0;
    int ConsumidorOperacao = 0;
    /* A string, although its column is INDICADOR_PRESENCA and the neighbouring code fields are
       ints. */
    QString ConsumidorPresenca;
    int ProcessoEmissao = 0;
    QString VersaoProcessoEmissao;
    TDateTime DataEntradaContingencia = 0;
    QString JustificativaContingencia;
    long double BaseCalculoIcms = 0;
    long double ValorIcms = 0;
    long double ValorIcmsDesonerado = 0;
    long double BaseCalculoIcmsSt = 0;
    long double ValorIcmsSt = 0;
    long double ValorTotalProdutos = 0;
    long double ValorFrete = 0;
    long double ValorSeguro = 0;
    long double ValorDesconto = 0;
    long double ValorImpostoImportacao = 0;
    long double ValorIpi = 0;
    long double ValorPis = 0;
    long double ValorCofins = 0;
    long double ValorDespesasAcessorias = 0;
    /* Stored as given; nothing in this type sums the other amounts into it. */
    long double ValorTotal = 0;
    long double ValorServicos = 0;
    long double BaseCalculoIssqn = 0;
    long double ValorIssqn = 0;
    long double ValorPisIssqn = 0;
    long double ValorCofinsIssqn = 0;
    TDateTime DataPrestacaoServico = 0;
    long double ValorDeducaoIssqn = 0;
    long double OutrasRetencoesIssqn = 0;
    long double DescontoIncondicionadoIssqn = 0;
    long double DescontoCondicionadoIssqn = 0;
    long double TotalRetencaoIssqn = 0;
    int RegimeEspecialTributacao = 0;
    long double ValorRetidoPis = 0;
    long double ValorRetidoCofins = 0;
    long double ValorRetidoCsll = 0;
    long double BaseCalculoIrrf = 0;
    long double ValorRetidoIrrf = 0;
    long double BaseCalculoPrevidencia = 0;
    long double ValorRetidoPrevidencia = 0;
    QString ComexUfEmbarque;
    QString ComexLocalEmbarque;
    QString ComexLocalDespacho;
    QString CompraNotaEmpenho;
    QString CompraPedido;
    QString CompraContrato;
    QString InformacoesAddFisco;
    QString InformacoesAddContribuinte;
    int StatusNota = 0;
    long double Troco = 0;
    /* Single associated objects. The first two are linked through ids held in this record, and the
       rest through ID_NFE_CABECALHO held in their own rows. */
    std::unique_ptr<TEmpresaVO> EmpresaVO;
    std::unique_ptr<TTributOperacaoFiscalVO> TributOperacaoFiscalVO;
    std::unique_ptr<TNfeEmitenteVO> NfeEmitenteVO;
    std::unique_ptr<TNfeDestinatarioVO> NfeDestinatarioVO;
    std::unique_ptr<TNfeLocalRetiradaVO> NfeLocalRetiradaVO;
    std::unique_ptr<TNfeLocalEntregaVO> NfeLocalEntregaVO;
    std::unique_ptr<TNfeTransporteVO> NfeTransporteVO;
    std::unique_ptr<TNfeFaturaVO> NfeFaturaVO;
    std::unique_ptr<TNfeCanaVO> NfeCanaVO;
    /* Child-row lists keyed by ID_NFE_CABECALHO; after construction each one is empty, not null. */
    std::unique_ptr<TObjectList<TNfeReferenciadaVO>> ListaNfeReferenciadaVO;
    std::unique_ptr<TObjectList<TNfeNfReferenciadaVO>> ListaNfeNfReferenciadaVO;
    std::unique_ptr<TObjectList<TNfeCteReferenciadoVO>> ListaNfeCteReferenciadoVO;
    std::unique_ptr<TObjectList<TNfeProdRuralReferenciadaVO>> ListaNfeProdRuralReferenciadaVO;
    std::unique_ptr<TObjectList<TNfeCupomFiscalReferenciadoVO>> ListaNfeCupomFiscalReferenciadoVO;
    std::unique_ptr<TObjectList<TNfeAcessoXmlVO>> ListaNfeAcessoXmlVO;
    std::unique_ptr<TObjectList<TNfeDetalheVO>> ListaNfeDetalheVO;
    std::unique_ptr<TObjectList<TNfeDuplicataVO>> ListaNfeDuplicataVO;
    std::unique_ptr<TObjectList<TNfeFormaPagamentoVO>> ListaNfeFormaPagamentoVO;
    std::unique_ptr<TObjectList<TNfeProcessoReferenciadoVO>> ListaNfeProcessoReferenciadoVO;
};
