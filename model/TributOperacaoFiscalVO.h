/*
 * Declares a fiscal operation row with its Cfop code, a CfopDescricao and an owned TCfopVO child
 * created in the constructor.
 */
#pragma once

#include "model/CfopVO.h"
#include "model/VO.h"

class TTributOperacaoFiscalVO final : public TVO {
    QUOR_VO(TTributOperacaoFiscalVO)

    TTributOperacaoFiscalVO();

    int Id = 0;
    int IdEmpresa = 0;
    QString Descricao;
    QString DescricaoNaNf;
    int Cfop = 0;
    QString CfopDescricao;
    QString Observacao;
    std::unique_ptr<TCfopVO> CfopVO;
};
