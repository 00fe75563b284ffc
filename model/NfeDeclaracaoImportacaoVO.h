/*
 * One import declaration belonging to an invoice detail line, together with the detail records
 * that hang under it.
 */
#pragma once

#include "model/NfeImportacaoDetalheVO.h"
#include "model/VO.h"

class TNfeDeclaracaoImportacaoVO final : public TVO {
    QUOR_VO(TNfeDeclaracaoImportacaoVO)

    TNfeDeclaracaoImportacaoVO();

    int Id = 0;
    int IdNfeDetalhe = 0;
    QString NumeroDocumento;
    TDateTime DataRegistro = 0;
    QString LocalDesembaraco;
    QString UfDesembaraco;
    TDateTime DataDesembaraco = 0;
    QString CodigoExportador;
    int ViaTransporte = 0;
    long double ValorAfrmm = 0;
    int FormaIntermediacao = 0;
    QString Cnpj;
    QString UfTerceiro;
    QString Persiste;
    /* Owned through unique_ptr. The constructor fills it, and the list and its contents go away
       with the declaration. */
    std::unique_ptr<TObjectList<TNfeImportacaoDetalheVO>> ListaNfeImportacaoDetalheVO;
};
