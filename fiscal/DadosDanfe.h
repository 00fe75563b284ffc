#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "fiscal/ApproximateTaxes.h"

// What the DANFE of one sale shows, read from the stored rows. The header's
// totals are not used: in the sale flow the DANFE is made before the closing
// update of the header arrives, so the item count, the totals and the
// payments come from the stored items and payments; the key, number, series,
// date and environment come from the header.
struct TItemDanfe {
    QString Codigo;
    QString Descricao;
    QString Unidade;
    long double Quantidade = 0;
    long double ValorUnitario = 0;
    long double ValorTotal = 0;
    long double Desconto = 0;
    long double Acrescimo = 0;
    long double ValorIcms = 0;
    // Lei 12.741/2012: the item's approximate taxes from the imported table
    // (ApproximateTaxes::ForItem); none without a table or a row for its NCM.
    std::optional<ApproximateTaxes::TItemTaxes> TributosAproximados;
};

struct TPagamentoDanfe {
    QString Descricao;
    long double Valor = 0;
};

struct TDadosDanfe {
    // The issuer.
    QString RazaoSocial;
    QString Cnpj;
    QString InscricaoEstadual;
    QString Endereco;
    QString CaminhoLogomarca;

    // The sale. Chave is the 44-digit key (ChaveAcesso followed by its check digit).
    QString Chave;
    QString Numero;
    QString Serie;
    QDateTime DataHoraEmissao;
    // 1 production, 2 homologation.
    int Ambiente = 2;
    // The authority's protocol and when it was given, once it authorized the invoice.
    QString Protocolo;
    QString DataAutorizacao;
    // Issued offline (tpEmis 9): the DANFE says so and, until the protocol comes, that it is pending; its QR
    // code is the one the signed invoice carries (it holds the signature's proof).
    bool Contingencia = false;
    QString QrCodeContingencia;
    int CodigoIbgeUf = 0;
    std::vector<TItemDanfe> Itens;
    std::vector<TPagamentoDanfe> Pagamentos;
    // A discount or an expense given to the sale as a whole, beside those of the items.
    long double DescontoVenda = 0;
    long double AcrescimoVenda = 0;

    // The recipient; an empty CPF/CNPJ is an anonymous consumer.
    QString DestinatarioCpfCnpj;
    QString DestinatarioNome;

    long double TotalProdutos() const;
    long double Desconto() const;
    long double Acrescimos() const;
    long double ValorAPagar() const;
    long double TotalPago() const;
    // What was paid above the amount due; never below zero.
    long double Troco() const;
    long double TotalIcms() const;
    // The items' approximate taxes summed, with the sources they came from
    // ("<fonte> <versão>", each once); none when no item has them.
    std::optional<ApproximateTaxes::TItemTaxes> TributosAproximados() const;

    // Reads the sale with the given header id, with its items, payments,
    // company, main address and recipient, over the current connection.
    // Throws EQuorError when there is no such sale.
    static TDadosDanfe Carregar(int pIdVenda);
};
