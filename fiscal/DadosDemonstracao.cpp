/*
 * Seeds an empty database with one demonstration store ready to sell: company with main address
 * and certificate configuration, a CFOP, a till whose configuration is renumbered to 1, an open
 * till session with an optional operator, payment types, units, products and a numbering row.
 * Criar does all of it in one transaction on the given connection, which it makes current for the
 * ORM, and commits only at the end. PrepararSeVazio runs Criar, with the schema, only when the
 * till configuration table is missing. Products() turns the static rows into the list
 * InsertCatalogue stores.
 */
#include "fiscal/DadosDemonstracao.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <cstdlib>
#include <vector>

#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/Identifiers.h"
#include "model/CfopVO.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "persistence/Transacao.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace DadosDemonstracao {

namespace {

// One unit of measure as stored: its code, description and the S/N flag copied into PodeFracionar.
struct TUnitRow {
    const char* Sigla;
    const char* Descricao;
    const char* PodeFracionar;
};

// TProductRow::Unidade points at these positions, so reordering the rows changes every product's
// unit.
constexpr TUnitRow kUnits[] = {
    {"UN", "Unidade", "N"}, {"KG", "Quilograma", "S"}, {"LT", "Litro", "S"}, {"PCT", "Pacote", "N"}};

struct TProductRow {
    const char* Nome;
    const char* Ncm;
    const char* Preco;  // parsed as an Extended from its text
    const char* AliquotaIcms;
    int Unidade;  // index into kUnits
};

// Prices and rates as a São Paulo grocery would carry them (ICMS 18 % by
// default, 7 % for the basic basket, 12 % for some goods, 25 % for beverages).
// The GTINs are made from the row's position (MadeGtin).
constexpr TProductRow kProducts[] = {
    {"Arroz Tipo 1 5 kg", "10063021", "27.90", "7", 3},
    {"Feijão Carioca 1 kg", "07133399", "8.49", "7", 3},
    {"Açúcar Refinado 1 kg", "17019900", "4.99", "7", 3},
    {"Café Torrado e Moído 500 g", "09012100", "18.90", "7", 3},
    {"Óleo de Soja 900 ml", "15079011", "7.49", "7", 0},
    {"Leite UHT Integral 1 l", "04012010", "5.29", "7", 0},
    {"Macarrão Espaguete 500 g", "19021900", "4.59", "18", 3},
    {"Farinha de Trigo 1 kg", "11010010", "5.49", "7", 3},
    {"Sal Refinado 1 kg", "25010020", "2.99", "7", 3},
    {"Biscoito Recheado 140 g", "19053100", "2.79", "18", 3},
    {"Refrigerante Cola 2 l", "22021000", "9.99", "25", 0},
    {"Água Mineral 1,5 l", "22011000", "2.49", "18", 0},
    {"Cerveja Lata 350 ml", "22030000", "3.99", "25", 0},
    {"Sabão em Pó 1 kg", "34022000", "14.90", "18", 3},
    {"Detergente Líquido 500 ml", "34022000", "2.39", "18", 0},
    {"Papel Higiênico 4 rolos", "48181000", "6.99", "12", 3},
    {"Banana Prata", "08039000", "6.98", "0", 1},
    {"Tomate", "07020000", "8.90", "0", 1},
    {"Queijo Mussarela", "04069010", "49.90", "12", 1},
    {"Pão Francês", "19059090", "16.90", "7", 1},
};

struct TPaymentRow {
    const char* Codigo;
    const char* Descricao;
    const char* PermiteTroco;
};

// Only the first row has PermiteTroco set to S.
constexpr TPaymentRow kPayments[] = {
    {"01", "Dinheiro", "S"},
    {"03", "Cartão de Crédito", "N"},
    {"04", "Cartão de Débito", "N"},
    {"17", "PIX", "N"},
};

// Plain std::strtold with no end pointer: text it cannot read gives 0 rather than an error.
long double Extended(const char* text) {
    return std::strtold(text, nullptr);
}

// 789 (Brazil), a company prefix of our own and the item, then the check digit.
QString MadeGtin(int item) {
    // The item is zero-padded to three digits to make twelve, and the check digit makes the
    // thirteenth: item 7 gives 789100200007 followed by its check digit. From item 1000 on, the
    // length grows past thirteen.
    const QString digits = QStringLiteral("789100200%1").arg(item, 3, 10, QLatin1Char('0'));
    return digits + QString::number(Identifiers::GtinCheckDigit(digits));
}

// Inserts the company, then its address and certificate configuration under the id the insert
// returned; that id goes back to Criar for every later row that names the company.
int InsertCompany(TDateTime registered, const QString& certificateFolder) {
    const TDemoCompany& dados = Company();
    TEmpresaVO empresa;
    empresa.RazaoSocial = dados.RazaoSocial;
    empresa.NomeFantasia = dados.NomeFantasia;
    empresa.Cnpj = dados.Cnpj;
    empresa.InscricaoEstadual = dados.InscricaoEstadual;
    empresa.Crt = QStringLiteral("3");
    empresa.CodigoIbgeCidade = dados.CodigoIbgeCidade;
    empresa.CodigoIbgeUf = dados.CodigoIbgeUf;
    empresa.DataCadastro = registered;
    empresa.Tipo = QStringLiteral("M");
    empresa.TipoRegime = QStringLiteral("3");
    empresa.Email = QStringLiteral("contato@mercadoquor.com.br");
    const int idEmpresa = TQuorORM::Inserir(empresa);

    // The invoice's issuer block asks for the address in full.
    TEmpresaEnderecoVO endereco;
    // The single address is marked main, the one the DANFE prefers, and also serves for delivery,
    // billing and mail.
    endereco.IdEmpresa = idEmpresa;
    endereco.Logradouro = dados.Logradouro;
    endereco.Numero = dados.Numero;
    endereco.Bairro = dados.Bairro;
    endereco.Cidade = dados.Cidade;
    endereco.Cep = dados.Cep;
    endereco.MunicipioIbge = dados.CodigoIbgeCidade;
    endereco.Uf = dados.Uf;
    endereco.Principal = QStringLiteral("S");
    endereco.Fone = QStringLiteral("1133334444");
    endereco.Entrega = QStringLiteral("S");
    endereco.Cobranca = QStringLiteral("S");
    endereco.Correspondencia = QStringLiteral("S");
    TQuorORM::Inserir(endereco);
    TQuorORM::Inserir(*CertificadoDemonstracao::Configuracao(idEmpresa, empresa.RazaoSocial, empresa.Cnpj, dados.Uf,
                                                             certificateFolder));
    return idEmpresa;
}

// The client asks for configuration 1: on a database whose identity counter
// has moved on (tables emptied, not recreated) the row is renumbered.
void InsertTillConfiguration(int idEmpresa, int idCaixa) {
    TNfceConfiguracaoVO configuracao;
    configuracao.IdEmpresa = idEmpresa;
    configuracao.IdNfceCaixa = idCaixa;
    configuracao.TituloTelaCaixa = QStringLiteral("Mercado Quor - Caixa 01");
    configuracao.MensagemCupom = QStringLiteral("Obrigado pela preferência!");
    configuracao.Cfop = 5102;
    configuracao.DecimaisQuantidade = 3;
    configuracao.DecimaisValor = 2;
    configuracao.QuantidadeMaximaParcela = 1;
    configuracao.ImprimeParcela = QStringLiteral("N");
    configuracao.MarketingAtivo = QStringLiteral("N");
    // Nothing more to do when the row took id 1. Otherwise any row already at 1 is deleted and the
    // new one moved there: with the counter at 4, the row inserted as 4 becomes 1. A failed
    // command throws, so Criar never reaches its commit.
    const int id = TQuorORM::Inserir(configuracao);
    if (id == 1)
        return;
    const QString tabela = TNfceConfiguracaoVO::StaticClassInfo().TableName();
    if (!TQuorORM::ComandoSQL(QStringLiteral("DELETE FROM %1 WHERE ID = 1").arg(tabela)) ||
        !TQuorORM::ComandoSQL(QStringLiteral("UPDATE %1 SET ID = 1 WHERE ID = %2").arg(tabela).arg(id)))
        throw EQuorError(QStringLiteral("Não foi possível numerar a configuração do caixa como 1."));
}

void InsertCatalogue(TDateTime registered) {
    for (const TPaymentRow& row : kPayments) {
        TNfceTipoPagamentoVO tipo;
        tipo.Codigo = QString::fromUtf8(row.Codigo);
        tipo.Descricao = QString::fromUtf8(row.Descricao);
        tipo.PermiteTroco = QString::fromUtf8(row.PermiteTroco);
        tipo.GeraParcelas = QStringLiteral("N");
        TQuorORM::Inserir(tipo);
    }

    // Maps each unit code to the id its insert returned; every code Products() uses comes from
    // kUnits, so each lookup below finds an id.
    QHash<QString, int> idUnidade;
    for (const TUnitRow& row : kUnits) {
        TUnidadeProdutoVO unidade;
        unidade.Sigla = QString::fromUtf8(row.Sigla);
        unidade.Descricao = QString::fromUtf8(row.Descricao);
        unidade.PodeFracionar = QString::fromUtf8(row.PodeFracionar);
        idUnidade.insert(unidade.Sigla, TQuorORM::Inserir(unidade));
    }

    int item = 0;
    // Counted from 1 in the same order Products() used for the GTINs, so a product's internal and
    // scale codes share its GTIN's item number.
    for (const TDemoProduct& row : Products()) {
        ++item;
        TProdutoVO produto;
        produto.Gtin = row.Gtin;
        produto.Nome = row.Nome;
        // The till's short description is the name's first 30 characters.
        produto.DescricaoPdv = produto.Nome.left(30);
        produto.Ncm = row.Ncm;
        produto.ValorVenda = row.Preco;
        produto.AliquotaIcmsPaf = row.AliquotaIcms;
        produto.IdUnidadeProduto = idUnidade.value(row.Unidade);
        produto.QuantidadeEstoque = 100;
        produto.Excluido = QStringLiteral("N");
        produto.Inativo = QStringLiteral("N");
        produto.DataCadastro = registered;
        // Internal code is the item zero-padded to six digits, e.g. 000017. Only KG products get a
        // scale code, equal to the item: rows 17 to 20 of kProducts use kUnits[1], so they get 17
        // to 20.
        produto.CodigoInterno = QStringLiteral("%1").arg(item, 6, 10, QLatin1Char('0'));
        // What is weighed at the counter carries a scale code: its labels read as "2" + the code.
        if (row.Unidade == QLatin1String("KG"))
            produto.CodigoBalanca = item;
        produto.Descricao = produto.Nome;
        produto.Tipo = QStringLiteral("V");
        TQuorORM::Inserir(produto);
    }
}

}  // namespace

// Built once, on the first call, and returned by reference after that; InsertCompany reads it for
// the company, its address and the certificate configuration.
const TDemoCompany& Company() {
    static const TDemoCompany company{
        .RazaoSocial = QStringLiteral("Quor Demonstração Comércio de Alimentos Ltda"),
        .NomeFantasia = QStringLiteral("Mercado Quor"),
        .Cnpj = QStringLiteral("11222333000181"),
        .InscricaoEstadual = QStringLiteral("110042490114"),
        .Logradouro = QStringLiteral("Avenida Paulista"),
        .Numero = QStringLiteral("1000"),
        .Bairro = QStringLiteral("Bela Vista"),
        .Cidade = QStringLiteral("São Paulo"),
        .Uf = QStringLiteral("SP"),
        .Cep = QStringLiteral("01310100"),
        .CodigoIbgeCidade = 3550308,
        .CodigoIbgeUf = 35,
    };
    return company;
}

// A new vector on each call; the counter starts the first row at GTIN item 1.
std::vector<TDemoProduct> Products() {
    std::vector<TDemoProduct> products;
    int item = 0;
    for (const TProductRow& row : kProducts) {
        products.push_back({.Gtin = MadeGtin(++item),
                            .Nome = QString::fromUtf8(row.Nome),
                            .Ncm = QString::fromUtf8(row.Ncm),
                            .Unidade = QString::fromUtf8(kUnits[row.Unidade].Sigla),
                            .Preco = Extended(row.Preco),
                            .AliquotaIcms = Extended(row.AliquotaIcms)});
    }
    return products;
}

// Empty means the till configuration table does not exist, compared without case; a database that
// has the table with no rows is not empty.
bool BancoVazio(TFDataModuleConexao& pConexao) {
    const QString tabela = TNfceConfiguracaoVO::StaticClassInfo().TableName();
    const QStringList tabelas = pConexao.getConexao().tables();
    return !tabelas.contains(tabela, Qt::CaseInsensitive);
}

void Criar(TFDataModuleConexao& pConexao, const TDemoOptions& pOpcoes) {
    // Made current first, so every ORM insert below runs on this connection inside the transaction
    // opened next.
    TFDataModuleConexao::SetAtual(&pConexao);
    TTransacao transacao(pConexao);
    if (pOpcoes.CreateSchema)
        TSchema::CriarEsquema(pConexao);
    // Registration dates at midnight of the day, not at the moment of the seed.
    const QDateTime now = QDateTime::currentDateTime();
    const TDateTime registered = DateTimeFromQDateTime(QDateTime(now.date(), QTime(0, 0)));

    // Order matters: the company id is needed by the till configuration, the session and the
    // numbering, and the till id by its configuration and session.
    const int idEmpresa = InsertCompany(registered, pOpcoes.CertificateFolder);

    TCfopVO cfop;
    cfop.Cfop = 5102;
    cfop.Descricao = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");
    cfop.Aplicacao = QStringLiteral("Vendas de mercadorias adquiridas ou recebidas de terceiros");
    TQuorORM::Inserir(cfop);

    TNfceCaixaVO caixa;
    caixa.Nome = QStringLiteral("Caixa 01");
    caixa.DataCadastro = registered;
    const int idCaixa = TQuorORM::Inserir(caixa);
    InsertTillConfiguration(idEmpresa, idCaixa);

    TNfceMovimentoVO movimento;
    movimento.IdNfceCaixa = idCaixa;
    movimento.IdEmpresa = idEmpresa;
    movimento.DataAbertura = registered;
    // The session opens on the registration date at midnight but records the actual time of the
    // seed.
    movimento.HoraAbertura = now.time().toString(QStringLiteral("HH:mm:ss"));
    movimento.StatusMovimento = QStringLiteral("A");
    // An operator is created and tied to the session only when a login is given;
    // OperatorPasswordHash is stored as given.
    if (!pOpcoes.OperatorLogin.isEmpty()) {
        TNfceOperadorVO operador;
        operador.Login = pOpcoes.OperatorLogin;
        operador.Senha = pOpcoes.OperatorPasswordHash;
        operador.NivelAutorizacao = QStringLiteral("O");
        movimento.IdNfceOperador = TQuorORM::Inserir(operador);
    }
    TQuorORM::Inserir(movimento);

    InsertCatalogue(registered);

    TNfeNumeroVO numero;
    numero.IdEmpresa = idEmpresa;
    numero.Serie = QStringLiteral("001");
    // Each sale takes the next number, so the first one issued is 1.
    numero.Numero = 0;
    TQuorORM::Inserir(numero);

    // Reached only after every row is in place; an exception anywhere above leaves it unreached.
    transacao.Commit();
}

void PrepararSeVazio(TFDataModuleConexao& pConexao, const QString& pPastaDados) {
    // An existing table means an existing installation: nothing is touched, whatever its rows.
    if (!BancoVazio(pConexao))
        return;
    TDemoOptions opcoes;
    opcoes.CertificateFolder = pPastaDados;
    // The table is missing, so the schema is created along with the data, and the certificate
    // configuration uses the data folder.
    opcoes.CreateSchema = true;
    Criar(pConexao, opcoes);
}

}  // namespace DadosDemonstracao
