/*
 * Declares a product lot: its code, four TDateTime dates that start at zero, and the quantity and
 * PrecoMaximoConsumidor as long double.
 */
#pragma once

#include "model/VO.h"

class TProdutoLoteVO final : public TVO {
    QUOR_VO(TProdutoLoteVO)

    int Id = 0;
    int IdProduto = 0;
    QString Codigo;
    TDateTime DataCadastro = 0;
    TDateTime DataCompra = 0;
    TDateTime DataFabricacao = 0;
    TDateTime DataValidade = 0;
    long double Quantidade = 0;
    long double PrecoMaximoConsumidor = 0;
    QString Observacao;
};
