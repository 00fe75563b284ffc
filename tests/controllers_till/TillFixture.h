#pragma once

// A fresh SQLite database for each test of the sale and till controllers, the
// controllers registered, two tiers and a recorded error box.

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

#include "controller/Controller.h"
#include "controller/NfceConfiguracaoController.h"
#include "controller/NfceFechamentoController.h"
#include "controller/NfceMovimentoController.h"
#include "controller/NfceOperadorController.h"
#include "controller/NfceSangriaController.h"
#include "controller/NfceSuprimentoController.h"
#include "controller/NfceTipoPagamentoController.h"
#include "controller/NfceTurnoController.h"
#include "controller/VendaController.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "session/SessaoUsuario.h"
#include "support/RecordingErrorBox.h"
#include "util/QuorError.h"

namespace TillTeste {

inline void RegistrarControladores() {
    TVendaController::Register();
    TNfceMovimentoController::Register();
    TNfceOperadorController::Register();
    TNfceTurnoController::Register();
    TNfceSangriaController::Register();
    TNfceSuprimentoController::Register();
    TNfceFechamentoController::Register();
    TNfceConfiguracaoController::Register();
    TNfceTipoPagamentoController::Register();
}

// One SQLite file in a temporary folder, with every table of the model.
class TBanco {
public:
    TBanco() {
        if (!FPasta.isValid())
            throw EQuorError(QStringLiteral("Pasta temporária indisponível"));
        QFile parametros(QDir(FPasta.path()).filePath(TFDataModuleConexao::ArquivoParametros("SQLite")));
        if (!parametros.open(QIODevice::WriteOnly | QIODevice::Text) || parametros.write("Database=till.sqlite\n") < 0)
            throw EQuorError(parametros.errorString());
        parametros.close();
        FConexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        FConexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(FConexao.get());
        // A throwaway file: no need to wait for the disk.
        Sql("PRAGMA synchronous=OFF");
        Sql("PRAGMA journal_mode=MEMORY");
        TSchema::CriarEsquema(*FConexao);
    }

    void Sql(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        if (!query.exec(sql))
            throw EQuorError(query.lastError().text() + QStringLiteral("\n") + sql);
    }

    // The first column of the first row, or an invalid value when there is no row.
    QVariant Valor(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        if (!query.exec(sql))
            throw EQuorError(query.lastError().text() + QStringLiteral("\n") + sql);
        return query.next() ? query.value(0) : QVariant();
    }

    int Contar(const QString& tabela, const QString& filtro = QStringLiteral("1=1")) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, filtro)).toInt();
    }

private:
    QTemporaryDir FPasta;
    std::unique_ptr<TFDataModuleConexao> FConexao;
};

// Members are public so that the tables of cases (lambdas) can reach them.
class TTeste : public ::testing::Test {
public:
    static void SetUpTestSuite() { RegistrarControladores(); }

    void SetUp() override {
        TSessaoUsuario::Instance().SetCamadas(2);
        banco = std::make_unique<TBanco>();
    }

    template <class T>
    std::unique_ptr<T> TakeObjetoRetorno() {
        std::unique_ptr<TVO> objeto = TController::TakeObjetoRetorno();
        if (objeto && !dynamic_cast<T*>(objeto.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
    }

    RecordingErrorBox box;
    std::unique_ptr<TBanco> banco;
};

}  // namespace TillTeste
