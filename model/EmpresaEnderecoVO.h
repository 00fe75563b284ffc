/*
 * A company address linked by IdEmpresa. Every field is text except Id, IdEmpresa and
 * MunicipioIbge.
 */
#pragma once

#include "model/VO.h"

class TEmpresaEnderecoVO final : public TVO {
    QUOR_VO(TEmpresaEnderecoVO)

    int Id = 0;
    int IdEmpresa = 0;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString Cep;
    int MunicipioIbge = 0;
    QString Uf;
    QString Principal;
    QString Entrega;
    QString Cobranca;
    QString Correspondencia;
    QString Fone;
};
