#pragma once

// What the catalogue and document controller tests share: the ten controllers
// registered once, a fresh SQLite database with the schema for every test, the
// two-tier session, a recording error box, and raw SQL to check what the
// controllers wrote.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

#include "controller/Controller.h"
#include "controller/DAVController.h"
#include "controller/DavDetalheController.h"
#include "controller/EmpresaEnderecoController.h"
#include "controller/FinLancamentoReceberController.h"
#include "controller/NfeConfiguracaoController.h"
#include "controller/NfeFormaPagamentoController.h"
#include "controller/NfeNumeroController.h"
#include "controller/ProdutoController.h"
#include "controller/VendedorController.h"
#include "controller/ViewNfceClienteController.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "session/SessaoUsuario.h"
#include "support/DbFixture.h"
#include "support/DbPrint.h"
#include "support/RecordingErrorBox.h"
#include "util/FormatSettings.h"
#include "util/QuorError.h"

namespace Catalogo {

inline void RegistrarControladores() {
    TProdutoController::Register();
    TNfeNumeroController::Register();
    TNfeFormaPagamentoController::Register();
    TNfeConfiguracaoController::Register();
    TDAVController::Register();
    TDavDetalheController::Register();
    TEmpresaEnderecoController::Register();
    TFinLancamentoReceberController::Register();
    TVendedorController::Register();
    TViewNfceClienteController::Register();
}

// A new SQLite database in a folder of its own, current on the calling thread.
class TBancoNovo {
public:
    TBancoNovo() {
        if (!FPasta.isValid())
            throw EQuorError(QStringLiteral("Pasta temporária indisponível"));
        DbFixture::EscreverArquivo(FPasta.path(), QStringLiteral("SQLite"), {QStringLiteral("Database=catalogo.sqlite")});
        FConexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        FConexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(FConexao.get());
        // A throwaway file: no need to wait for the disk. Rollback still works.
        Sql(QStringLiteral("PRAGMA synchronous = OFF"));
        Sql(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        TSchema::CriarEsquema(*FConexao);
    }

    TFDataModuleConexao& Conexao() { return *FConexao; }

    void Sql(const QString& sql) { DbFixture::Sql(*FConexao, sql); }

    // The first column of the first row; an invalid QVariant when there is none.
    QVariant Valor(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        if (!query.exec(sql))
            throw EQuorError(QStringLiteral("%1\n%2").arg(query.lastError().text(), sql));
        return query.next() ? query.value(0) : QVariant();
    }

    int Contar(const QString& tabela) { return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }

    // Every row of the statement, each as its columns in order.
    std::vector<QVariantList> Linhas(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        if (!query.exec(sql))
            throw EQuorError(QStringLiteral("%1\n%2").arg(query.lastError().text(), sql));
        std::vector<QVariantList> linhas;
        while (query.next()) {
            QVariantList linha;
            for (int i = 0; i < query.record().count(); ++i)
                linha << query.value(i);
            linhas.push_back(linha);
        }
        return linhas;
    }

private:
    QTemporaryDir FPasta;
    std::unique_ptr<TFDataModuleConexao> FConexao;
};

class TesteCatalogo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarControladores(); }
    void SetUp() override { TSessaoUsuario::Instance().SetCamadas(2); }
    void TearDown() override { EXPECT_EQ(DecimalSeparator(), QLatin1Char(',')); }

    // The text of the only error box shown, or a failure.
    QString ErroUnico() {
        EXPECT_EQ(box.shown.size(), 1u);
        return box.shown.empty() ? QString() : box.shown.front().text;
    }

    TBancoNovo banco;
    RecordingErrorBox box;
};

}  // namespace Catalogo
