/*
 * Recipient of one invoice, linked by IdNfeCabecalho. It holds the document number, name, address,
 * municipality and country codes, state registration fields and e-mail. Codes are ints starting at
 * 0; text fields start empty.
 */
#pragma once

#include "model/VO.h"

class TNfeDestinatarioVO final : public TVO {
    QUOR_VO(TNfeDestinatarioVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString CpfCnpj;
    QString EstrangeiroIdentificacao;
    QString Nome;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    int CodigoMunicipio = 0;
    QString NomeMunicipio;
    QString Uf;
    QString Cep;
    int CodigoPais = 0;
    QString NomePais;
    QString Telefone;
    int IndicadorIe = 0;
    QString InscricaoEstadual;
    QString InscricaoMunicipal;
    int Suframa = 0;
    QString Email;
    QString Persiste;
};
