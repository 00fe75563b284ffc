/*
 * Value object for one export entry of an invoice item; Quantidade is its only long double field.
 */
#pragma once

#include "model/VO.h"

class TNfeExportacaoVO final : public TVO {
    QUOR_VO(TNfeExportacaoVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    int Drawback = 0;
    int NumeroRegistro = 0;
    QString ChaveAcesso;
    long double Quantidade = 0;
};
