#pragma once

#include <QString>
#include <vector>

class TFDataModuleConexao;

// The demo data on an empty database, so that a newcomer has a till to sell
// on: the company in São Paulo with its address, till 1 and its configuration
// 1 (CFOP 5102, 3 quantity and 2 value decimals), an open movement, the
// payment types 01, 03, 04 and 17, four units, twenty products, the numbering row of
// series "001", and the invoice configuration with a self-signed homologation
// certificate (its random password kept beside it, never shown; invoices also kept
// as files in the certificate's folder/nfce).
namespace DadosDemonstracao {

// One store for every deployment: a two-tier till and a server seed the same
// rows, so the same demo sale has the same total in two and three tiers.
struct TDemoOptions {
    // Where the demo certificate is made.
    QString CertificateFolder;
    // Creates every table in the same transaction, so that a failed seed leaves
    // an empty database that the next start fills again.
    bool CreateSchema = false;
    // The operator of the open movement; none when the login is empty, so that
    // the demo carries no login password of its own. Only the hash is given.
    QString OperatorLogin;
    QString OperatorPasswordHash;
};

// The demo company as the seed stores it (CNPJ and state registration with
// valid check digits), for programs that show a sale without a database.
struct TDemoCompany {
    QString RazaoSocial;
    QString NomeFantasia;
    QString Cnpj;
    QString InscricaoEstadual;
    QString Logradouro;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString Uf;
    QString Cep;
    int CodigoIbgeCidade = 0;
    int CodigoIbgeUf = 0;
};

// A product of the demo catalogue, in the order of its ids.
struct TDemoProduct {
    QString Gtin;  // 13 digits with a valid GS1 check digit
    QString Nome;
    QString Ncm;
    QString Unidade;  // the unit's symbol: UN, KG, LT or PCT
    long double Preco = 0;
    long double AliquotaIcms = 0;
};

const TDemoCompany& Company();
std::vector<TDemoProduct> Products();

// True when the database holds no till configuration table yet.
bool BancoVazio(TFDataModuleConexao& pConexao);
// Writes the demo rows in one transaction (joining the caller's, if one is
// open); pConexao becomes the calling thread's current connection.
void Criar(TFDataModuleConexao& pConexao, const TDemoOptions& pOpcoes);
// The till's demo, schema included, when BancoVazio; a database that has its
// tables is left as it is.
void PrepararSeVazio(TFDataModuleConexao& pConexao, const QString& pPastaDados);

}  // namespace DadosDemonstracao
