/*
 * Seeds an empty two-tier database with demo rows: a company with its address and certificate
 * configuration, one till, a shift, a CFOP, the till configuration, an open movement, payment
 * types, a unit, products and a numbering record. PrepararSeVazio checks BancoVazio, which looks
 * for the till configuration table only, and then calls Criar, which builds the schema and inserts
 * every row through TQuorORM inside one TTransacao. The id returned by each insert links the later
 * rows: the company id goes to the address, certificate configuration, till configuration,
 * movement and numbering, and the unit id goes to every product.
 */
#include "app/DadosDemonstracao.h"

#include <QDateTime>
#include <QSqlDatabase>

#include "fiscal/CertificadoDemonstracao.h"
#include "model/CfopVO.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfceTurnoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "persistence/Transacao.h"
#include "util/DataHora.h"

namespace {

// Plain C strings and long double keep the table constexpr; Criar converts each text with fromUtf8
// because the names carry accented letters.
struct TProdutoDemo {
    const char* Gtin;
    const char* Nome;
    const char* Ncm;
    long double Preco;
};

// GTINs with valid check digits, so that a barcode reader test can type them.
constexpr TProdutoDemo kProdutos[] = {
    {"7891000100103", "Café torrado e moído 500 g", "09012100", 18.90L},
    {"7891910000197", "Açúcar refinado 1 kg", "17019900", 4.79L},
    {"7896005800027", "Arroz tipo 1 5 kg", "10063021", 27.45L},
    {"7896079900018", "Feijão carioca 1 kg", "07133319", 8.99L},
    {"7891149101908", "Leite integral 1 L", "04012010", 5.49L},
    {"7894900011517", "Refrigerante cola 2 L", "22021000", 9.90L},
};

struct TPagamentoDemo {
    const char* Codigo;
    const char* Descricao;
    const char* PermiteTroco;
};

// Only the first entry allows change ("S"); the codes are stored as text, leading zero included.
constexpr TPagamentoDemo kPagamentos[] = {
    {"01", "Dinheiro", "S"},
    {"03", "Cartão de Crédito", "N"},
    {"04", "Cartão de Débito", "N"},
    {"17", "PIX", "N"},
};

}  // namespace

// Table names are compared without case, so a driver that reports them in another case still
// counts. A database that has this table is never reseeded, even if other tables are missing.
bool DadosDemonstracao::BancoVazio(TFDataModuleConexao& pConexao) {
    const QString tabela = TNfceConfiguracaoVO::StaticClassInfo().TableName();
    const QStringList tabelas = pConexao.getConexao().tables();
    return !tabelas.contains(tabela, Qt::CaseInsensitive);
}

void DadosDemonstracao::Criar(TFDataModuleConexao& pConexao, const QString& pPastaDados) {
    // Set before any insert, because none of the TQuorORM calls below is given a connection.
    TFDataModuleConexao::SetAtual(&pConexao);
    // On SQLite the tables are created inside the transaction too, so a failed
    // seed leaves an empty file that the next start fills again.
    TTransacao transacao(pConexao);
    TSchema::CriarEsquema(pConexao);
    // One timestamp for every DataCadastro, so all the seeded rows carry the same registration
    // time.
    const TDateTime agora = DateTimeFromQDateTime(QDateTime::currentDateTime());

    TEmpresaVO empresa;
    empresa.RazaoSocial = QStringLiteral("Quor Demonstração Comércio Ltda");
    empresa.NomeFantasia = QStringLiteral("Mercado Quor");
    empresa.Cnpj = QStringLiteral("11222333000181");
    empresa.InscricaoEstadual = QStringLiteral("110042490114");
    empresa.Crt = QStringLiteral("3");
    empresa.CodigoIbgeUf = 35;
    empresa.CodigoIbgeCidade = 3550308;
    empresa.DataCadastro = agora;
    // Inserir returns the new row's id, which the address, certificate configuration, till
    // configuration, movement and numbering rows below use as their company reference.
    const int idEmpresa = TQuorORM::Inserir(empresa);

    // The invoice's issuer block asks for the address in full.
    TEmpresaEnderecoVO endereco;
    endereco.IdEmpresa = idEmpresa;
    endereco.Logradouro = QStringLiteral("Avenida Paulista");
    endereco.Numero = QStringLiteral("1000");
    endereco.Bairro = QStringLiteral("Bela Vista");
    endereco.Cidade = QStringLiteral("São Paulo");
    endereco.Cep = QStringLiteral("01310100");
    endereco.MunicipioIbge = 3550308;
    endereco.Uf = QStringLiteral("SP");
    endereco.Principal = QStringLiteral("S");
    TQuorORM::Inserir(endereco);
    // The certificate configuration is built from the company's id, name and CNPJ with its files
    // in pPastaDados, so it must follow the company insert.
    TQuorORM::Inserir(*CertificadoDemonstracao::Configuracao(idEmpresa, empresa.RazaoSocial, empresa.Cnpj,
                                                             QStringLiteral("SP"), pPastaDados));

    TNfceCaixaVO caixa;
    caixa.Nome = QStringLiteral("Caixa 01");
    caixa.DataCadastro = agora;
    const int idCaixa = TQuorORM::Inserir(caixa);

    TNfceTurnoVO turno;
    turno.Descricao = QStringLiteral("Integral");
    turno.HoraInicio = QStringLiteral("00:00:00");
    // The shift spans the whole day, so any hour a sale is made falls inside it.
    turno.HoraFim = QStringLiteral("23:59:59");
    const int idTurno = TQuorORM::Inserir(turno);

    TCfopVO cfop;
    cfop.Cfop = 5102;
    cfop.Descricao = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");
    TQuorORM::Inserir(cfop);

    TNfceConfiguracaoVO configuracao;
    configuracao.IdEmpresa = idEmpresa;
    configuracao.IdNfceCaixa = idCaixa;
    configuracao.TituloTelaCaixa = QStringLiteral("Mercado Quor");
    configuracao.MensagemCupom = QStringLiteral("Obrigado pela preferência!");
    // Refers to the CFOP inserted above by its number, not by a row id, so both values must stay
    // equal.
    configuracao.Cfop = 5102;
    configuracao.DecimaisQuantidade = 3;
    configuracao.DecimaisValor = 2;
    configuracao.QuantidadeMaximaParcela = 1;
    configuracao.ImprimeParcela = QStringLiteral("N");
    TQuorORM::Inserir(configuracao);

    TNfceMovimentoVO movimento;
    movimento.IdNfceCaixa = idCaixa;
    movimento.IdNfceTurno = idTurno;
    movimento.IdEmpresa = idEmpresa;
    movimento.DataAbertura = agora;
    // The opening hour is read from the clock again and kept as "HH:mm:ss" text, apart from the
    // date in agora.
    movimento.HoraAbertura = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    movimento.StatusMovimento = QStringLiteral("A");
    TQuorORM::Inserir(movimento);

    for (const TPagamentoDemo& p : kPagamentos) {
        TNfceTipoPagamentoVO tipo;
        tipo.Codigo = QString::fromUtf8(p.Codigo);
        tipo.Descricao = QString::fromUtf8(p.Descricao);
        tipo.PermiteTroco = QString::fromUtf8(p.PermiteTroco);
        tipo.GeraParcelas = QStringLiteral("N");
        TQuorORM::Inserir(tipo);
    }

    TUnidadeProdutoVO unidade;
    unidade.Sigla = QStringLiteral("UN");
    unidade.Descricao = QStringLiteral("Unidade");
    unidade.PodeFracionar = QStringLiteral("N");
    const int idUnidade = TQuorORM::Inserir(unidade);

    for (const TProdutoDemo& p : kProdutos) {
        TProdutoVO produto;
        produto.Gtin = QString::fromUtf8(p.Gtin);
        produto.Nome = QString::fromUtf8(p.Nome);
        produto.DescricaoPdv = produto.Nome;
        produto.Ncm = QString::fromUtf8(p.Ncm);
        produto.ValorVenda = p.Preco;
        produto.AliquotaIcmsPaf = 18;
        produto.IdUnidadeProduto = idUnidade;
        // Every product starts with 100 in stock and an ICMS rate of 18, all in the single
        // non-fractional unit.
        produto.QuantidadeEstoque = 100;
        produto.Excluido = QStringLiteral("N");
        produto.Inativo = QStringLiteral("N");
        produto.DataCadastro = agora;
        TQuorORM::Inserir(produto);
    }

    TNfeNumeroVO numero;
    numero.IdEmpresa = idEmpresa;
    numero.Serie = QStringLiteral("001");
    numero.Numero = 0;
    TQuorORM::Inserir(numero);

    // Nothing is visible to other connections until this point, including the tables on SQLite.
    transacao.Commit();
}

void DadosDemonstracao::PrepararSeVazio(TFDataModuleConexao& pConexao, const QString& pPastaDados) {
    if (BancoVazio(pConexao))
        Criar(pConexao, pPastaDados);
}
