#include "server/DemoSeed.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cstdlib>
#include <iterator>

#include "controller/NfceOperadorController.h"
#include "fiscal/CertificadoDemonstracao.h"
#include "model/CfopVO.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "persistence/Transacao.h"
#include "server/ServerStore.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace DemoSeed {

namespace {

const QString kSeedMark = QStringLiteral("SEMENTE_DEMO");

struct TUnidade {
    const char* Sigla;
    const char* Descricao;
    const char* PodeFracionar;
};

const TUnidade kUnidades[] = {
    {"UN", "Unidade", "N"}, {"KG", "Quilograma", "S"}, {"LT", "Litro", "S"}, {"PCT", "Pacote", "N"}};

struct TProduto {
    const char* Nome;
    const char* Ncm;
    const char* Preco;  // parsed as an Extended from its text
    const char* AliquotaIcms;
    int Unidade;  // index into kUnidades
};

// Prices and rates as a São Paulo grocery would carry them (ICMS 18 % by
// default, 7 % for the basic basket, 12 % for some goods, 25 % for beverages).
const TProduto kProdutos[] = {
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

struct TTipoPagamento {
    const char* Codigo;
    const char* Descricao;
    const char* PermiteTroco;
};

const TTipoPagamento kTiposPagamento[] = {
    {"01", "Dinheiro", "S"},
    {"03", "Cartão de Crédito", "N"},
    {"04", "Cartão de Débito", "N"},
    {"17", "PIX", "N"},
};

long double Extended(const char* text) {
    return std::strtold(text, nullptr);
}

// 789 (Brazil), a company prefix of our own and the item, then the check digit.
QString Gtin(int item) {
    const QString digits = QStringLiteral("789100200%1").arg(item, 3, 10, QLatin1Char('0'));
    return digits + QString::number(GtinCheckDigit(digits));
}

QString RandomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 16; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return password;
}

}  // namespace

int GtinCheckDigit(const QString& digits) {
    int sum = 0;
    // From the right, the digits weigh 3, 1, 3, 1, ...
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits.at(digits.size() - 1 - i).digitValue();
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

bool HasSchema(TFDataModuleConexao& connection) {
    return ServerStore::TableExists(connection, TNfeNumeroVO::StaticClassInfo().TableName()) &&
           ServerStore::TableExists(connection, TNfeCabecalhoVO::StaticClassInfo().TableName());
}

void CreateSchema(TFDataModuleConexao& connection) {
    if (HasSchema(connection))
        throw EQuorError(QStringLiteral("O banco já tem as tabelas do Quor PDV; nada foi alterado."));
    TSchema::CriarEsquema(connection);
}

bool IsSeeded(TFDataModuleConexao& connection) {
    ServerStore::EnsureTables(connection);
    return ServerStore::Fact(connection, kSeedMark).has_value();
}

QString Seed(TFDataModuleConexao& connection, const QString& certificateFolder) {
    if (IsSeeded(connection))
        throw EQuorError(QStringLiteral("Os dados de demonstração já estão no banco; nada foi alterado."));
    const QDateTime now = QDateTime::currentDateTime();
    const double today = DateTimeFromQDateTime(QDateTime(now.date(), QTime(0, 0)));
    const QString password = RandomPassword();

    TTransacao transaction(connection);

    TEmpresaVO empresa;
    empresa.RazaoSocial = QStringLiteral("Quor Demonstração Comércio de Alimentos Ltda");
    empresa.NomeFantasia = QStringLiteral("Mercado Quor");
    empresa.Cnpj = QStringLiteral("11222333000181");
    empresa.InscricaoEstadual = QStringLiteral("110042490114");
    empresa.Tipo = QStringLiteral("M");
    empresa.Crt = QStringLiteral("3");
    empresa.TipoRegime = QStringLiteral("3");
    empresa.Email = QStringLiteral("contato@mercadoquor.com.br");
    empresa.CodigoIbgeCidade = 3550308;
    empresa.CodigoIbgeUf = 35;
    empresa.DataCadastro = today;
    const int idEmpresa = TQuorORM::Inserir(empresa);

    TQuorORM::Inserir(*CertificadoDemonstracao::Configuracao(idEmpresa, empresa.RazaoSocial, empresa.Cnpj,
                                                             QStringLiteral("SP"), certificateFolder));

    TEmpresaEnderecoVO endereco;
    endereco.IdEmpresa = idEmpresa;
    endereco.Logradouro = QStringLiteral("Avenida Paulista");
    endereco.Numero = QStringLiteral("1000");
    endereco.Bairro = QStringLiteral("Bela Vista");
    endereco.Cidade = QStringLiteral("São Paulo");
    endereco.Cep = QStringLiteral("01310100");
    endereco.MunicipioIbge = 3550308;
    endereco.Uf = QStringLiteral("SP");
    endereco.Fone = QStringLiteral("1133334444");
    endereco.Principal = QStringLiteral("S");
    endereco.Entrega = QStringLiteral("S");
    endereco.Cobranca = QStringLiteral("S");
    endereco.Correspondencia = QStringLiteral("S");
    TQuorORM::Inserir(endereco);

    TCfopVO cfop;
    cfop.Cfop = 5102;
    cfop.Descricao = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");
    cfop.Aplicacao = QStringLiteral("Vendas de mercadorias adquiridas ou recebidas de terceiros");
    TQuorORM::Inserir(cfop);

    TNfceCaixaVO caixa;
    caixa.Nome = QStringLiteral("Caixa 01");
    caixa.DataCadastro = today;
    const int idCaixa = TQuorORM::Inserir(caixa);

    TNfceOperadorVO operador;
    operador.Login = QStringLiteral("demo");
    operador.Senha = TNfceOperadorController::HashSenha(password);
    operador.NivelAutorizacao = QStringLiteral("O");
    const int idOperador = TQuorORM::Inserir(operador);

    TNfceConfiguracaoVO configuracao;
    configuracao.IdEmpresa = idEmpresa;
    configuracao.IdNfceCaixa = idCaixa;
    configuracao.MensagemCupom = QStringLiteral("Obrigado pela preferência!");
    configuracao.TituloTelaCaixa = QStringLiteral("Mercado Quor - Caixa 01");
    configuracao.Cfop = 5102;
    configuracao.DecimaisQuantidade = 3;
    configuracao.DecimaisValor = 2;
    configuracao.QuantidadeMaximaParcela = 1;
    configuracao.ImprimeParcela = QStringLiteral("N");
    configuracao.MarketingAtivo = QStringLiteral("N");
    const int idConfiguracao = TQuorORM::Inserir(configuracao);
    // The client asks for configuration 1: on a database whose identity
    // counter has moved on (tables emptied, not recreated) the row is renumbered.
    if (idConfiguracao != 1) {
        const QString tabela = TNfceConfiguracaoVO::StaticClassInfo().TableName();
        if (!TQuorORM::ComandoSQL(QStringLiteral("DELETE FROM %1 WHERE ID = 1").arg(tabela)) ||
            !TQuorORM::ComandoSQL(QStringLiteral("UPDATE %1 SET ID = 1 WHERE ID = %2").arg(tabela).arg(idConfiguracao)))
            throw EQuorError(QStringLiteral("Não foi possível numerar a configuração do caixa como 1."));
    }

    TNfceMovimentoVO movimento;
    movimento.IdNfceCaixa = idCaixa;
    movimento.IdNfceOperador = idOperador;
    movimento.IdEmpresa = idEmpresa;
    movimento.DataAbertura = today;
    movimento.HoraAbertura = now.time().toString(QStringLiteral("HH:mm:ss"));
    movimento.StatusMovimento = QStringLiteral("A");
    TQuorORM::Inserir(movimento);

    for (const TTipoPagamento& tipo : kTiposPagamento) {
        TNfceTipoPagamentoVO pagamento;
        pagamento.Codigo = QString::fromUtf8(tipo.Codigo);
        pagamento.Descricao = QString::fromUtf8(tipo.Descricao);
        pagamento.PermiteTroco = QString::fromUtf8(tipo.PermiteTroco);
        pagamento.GeraParcelas = QStringLiteral("N");
        TQuorORM::Inserir(pagamento);
    }

    int idUnidade[std::size(kUnidades)] = {};
    for (std::size_t i = 0; i < std::size(kUnidades); ++i) {
        TUnidadeProdutoVO unidade;
        unidade.Sigla = QString::fromUtf8(kUnidades[i].Sigla);
        unidade.Descricao = QString::fromUtf8(kUnidades[i].Descricao);
        unidade.PodeFracionar = QString::fromUtf8(kUnidades[i].PodeFracionar);
        idUnidade[i] = TQuorORM::Inserir(unidade);
    }

    int item = 0;
    for (const TProduto& dados : kProdutos) {
        TProdutoVO produto;
        produto.Gtin = Gtin(++item);
        produto.CodigoInterno = QStringLiteral("%1").arg(item, 6, 10, QLatin1Char('0'));
        produto.Nome = QString::fromUtf8(dados.Nome);
        produto.Descricao = produto.Nome;
        produto.DescricaoPdv = produto.Nome.left(30);
        produto.Ncm = QString::fromUtf8(dados.Ncm);
        produto.ValorVenda = Extended(dados.Preco);
        produto.AliquotaIcmsPaf = Extended(dados.AliquotaIcms);
        produto.IdUnidadeProduto = idUnidade[dados.Unidade];
        produto.QuantidadeEstoque = 100;
        produto.Excluido = QStringLiteral("N");
        produto.Inativo = QStringLiteral("N");
        produto.Tipo = QStringLiteral("V");
        produto.DataCadastro = today;
        TQuorORM::Inserir(produto);
    }

    TNfeNumeroVO numero;
    numero.IdEmpresa = idEmpresa;
    numero.Serie = QStringLiteral("001");
    // Each sale takes the next number, so the first one issued is 1.
    numero.Numero = 0;
    TQuorORM::Inserir(numero);

    ServerStore::SetFact(connection, kSeedMark, now.toUTC().toString(Qt::ISODate));
    transaction.Commit();
    return password;
}

}  // namespace DemoSeed
