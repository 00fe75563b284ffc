/*
 * Value object for the issuer of an invoice. Apart from the two keys, only CodigoMunicipio,
 * CodigoPais and Suframa are ints; every other field is a QString, and there is no Persiste
 * member.
 */
#pragma once

#include "model/VO.h"

class TNfeEmitenteVO final : public TVO {
    QUOR_VO(TNfeEmitenteVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString CpfCnpj;
    QString Nome;
    QString Fantasia;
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
    QString InscricaoEstadual;
    QString InscricaoEstadualSt;
    QString InscricaoMunicipal;
    QString Cnae;
    QString Crt;
    QString Email;
    int Suframa = 0;
};
