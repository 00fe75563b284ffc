/*
 * Value object for an invoice's delivery address; CodigoMunicipio is its only integer besides the
 * two keys.
 */
#pragma once

#include "model/VO.h"

class TNfeLocalEntregaVO final : public TVO {
    QUOR_VO(TNfeLocalEntregaVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString CpfCnpj;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    int CodigoMunicipio = 0;
    QString NomeMunicipio;
    QString Uf;
    QString Persiste;
};
