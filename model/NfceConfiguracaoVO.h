/*
 * Configuration record whose scalar columns come first, followed by five owned associated objects.
 * IdEmpresa, IdNfceCaixa and IdNfceResolucao are the keys that Describe pairs with EmpresaVO,
 * NfceCaixaVO and NfceResolucaoVO. The last two pointers are reached through their own
 * back-references to Id.
 */
#pragma once

#include "model/EmpresaVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoBalancaVO.h"
#include "model/NfceConfiguracaoLeitorSerVO.h"
#include "model/NfceResolucaoVO.h"
#include "model/VO.h"

class TNfceConfiguracaoVO final : public TVO {
    QUOR_VO(TNfceConfiguracaoVO)

    TNfceConfiguracaoVO();

    int Id = 0;
    int IdEmpresa = 0;
    int IdNfceCaixa = 0;
    int IdNfceResolucao = 0;
    QString MensagemCupom;
    QString TituloTelaCaixa;
    QString CaminhoImagensProdutos;
    QString CaminhoImagensMarketing;
    QString CaminhoImagensLayout;
    QString CorJanelasInternas;
    QString MarketingAtivo;
    int Cfop = 0;
    int DecimaisQuantidade = 0;
    int DecimaisValor = 0;
    int QuantidadeMaximaParcela = 0;
    QString ImprimeParcela;
    /* Owned; the constructor allocates each of these five, so they start non-null. */
    std::unique_ptr<TNfceResolucaoVO> NfceResolucaoVO;
    std::unique_ptr<TNfceCaixaVO> NfceCaixaVO;
    std::unique_ptr<TEmpresaVO> EmpresaVO;
    std::unique_ptr<TNfceConfiguracaoBalancaVO> NfceConfiguracaoBalancaVO;
    std::unique_ptr<TNfceConfiguracaoLeitorSerVO> NfceConfiguracaoLeitorSerVO;
};
