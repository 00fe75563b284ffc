/*
 * Value object for one addition of an import declaration; IdNfeDeclaracaoImportacao keys it to its
 * parent declaration.
 */
#pragma once

#include "model/VO.h"

class TNfeImportacaoDetalheVO final : public TVO {
    QUOR_VO(TNfeImportacaoDetalheVO)

    int Id = 0;
    int IdNfeDeclaracaoImportacao = 0;
    int NumeroAdicao = 0;
    int NumeroSequencial = 0;
    QString CodigoFabricanteEstrangeiro;
    long double ValorDesconto = 0;
    int Drawback = 0;
    QString Persiste;
};
