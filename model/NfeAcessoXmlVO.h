/*
 * One NFE_ACESSO_XML row: key, header id, CNPJ and CPF strings.
 */
#pragma once

#include "model/VO.h"

class TNfeAcessoXmlVO final : public TVO {
    QUOR_VO(TNfeAcessoXmlVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString Cnpj;
    QString Cpf;
};
