// Keeping the signed invoice: made once per sale and kept whole in QUOR_NFE_XML,
// whose key is the sale; every later call answers with the kept bytes, as long
// as they carry the sale's access key.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "fiscal/CertificatePassword.h"
#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace NfeXml {

namespace {

const QString kTabela = QStringLiteral("QUOR_NFE_XML");

std::unique_ptr<TNfeConfiguracaoVO> ConfiguracaoDaVenda(const TNfeCabecalhoVO& pVenda) {
    const int idEmpresa =
        pVenda.IdEmpresa > 0 ? pVenda.IdEmpresa : TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    return TQuorORM::ConsultarUmObjeto<TNfeConfiguracaoVO>(QStringLiteral("ID_EMPRESA = %1").arg(idEmpresa), false);
}

std::unique_ptr<TNfeCabecalhoVO> Venda(int pIdVenda) {
    std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(pIdVenda), false);
    if (!venda)
        throw EQuorError(QStringLiteral("Venda %1 não encontrada para a NFC-e").arg(pIdVenda));
    return venda;
}

bool TabelaExiste(TFDataModuleConexao& pConexao) {
    QSqlQuery consulta(pConexao.getConexao());
    const bool existe = consulta.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1 = 0").arg(kTabela));
    consulta.finish();
    return existe;
}

}  // namespace

// The table is the program's own, beside the model's: made on first use, on whichever kind the till or the
// server runs. Another process making it meanwhile is no error.
void CriarTabelaGuardadas(TFDataModuleConexao& pConexao) {
    if (TabelaExiste(pConexao))
        return;
    const TDialect::TRow& dialeto = pConexao.Dialeto();
    if (dialeto.BinaryType[0] == '\0')
        throw EQuorError(QStringLiteral("O banco %1 não guarda NFC-e").arg(pConexao.getBanco()));
    const QString sql = QStringLiteral("CREATE TABLE %1 (ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, "
                                       "CHAVE_ACESSO VARCHAR(44) NOT NULL, XML %2 NOT NULL, GERADA BIGINT NOT NULL)%3")
                            .arg(kTabela, QLatin1String(dialeto.BinaryType), QLatin1String(dialeto.TableOptions));
    QSqlQuery criar(pConexao.getConexao());
    if (!criar.exec(sql) && !TabelaExiste(pConexao))
        throw EQuorError(
            QStringLiteral("Não foi possível criar a tabela %1: %2").arg(kTabela, criar.lastError().text()));
}

namespace {

struct TGuardada {
    QString Chave;
    QByteArray Xml;
};

std::optional<TGuardada> LerGuardada(TFDataModuleConexao& pConexao, int pIdVenda) {
    TTransacao transacao(pConexao);
    QSqlQuery consulta(pConexao.getConexao());
    consulta.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT CHAVE_ACESSO, XML FROM %1 WHERE ID_NFE_CABECALHO = ?").arg(kTabela);
    if (!consulta.prepare(sql))
        FalhaComando(consulta.lastError().text(), sql);
    consulta.addBindValue(pIdVenda);
    if (!consulta.exec())
        FalhaComando(consulta.lastError().text(), sql);
    std::optional<TGuardada> guardada;
    if (consulta.next())
        guardada = TGuardada{consulta.value(0).toString().trimmed(), consulta.value(1).toByteArray()};
    consulta.finish();
    transacao.Commit();
    return guardada;
}

// The kept document answers for the sale only while it carries the sale's access key: a database whose ids
// were used again, or a sale whose key changed after its invoice was signed, must not be handed another
// invoice.
const QByteArray& ConferirChave(const TGuardada& pGuardada, int pIdVenda, const QString& pChave) {
    if (pGuardada.Chave != pChave)
        throw EQuorError(QStringLiteral("A NFC-e guardada para a venda %1 tem a chave de acesso %2, mas a venda tem "
                                        "a chave %3. Confira a venda antes de emitir de novo.")
                             .arg(pIdVenda)
                             .arg(pGuardada.Chave, pChave));
    return pGuardada.Xml;
}

// Keeps the document unless another call kept one for the sale first (the key
// on the sale refuses the second row); returns the one that is kept.
QByteArray Guardar(TFDataModuleConexao& pConexao, int pIdVenda, const QString& pChave, const QByteArray& pXml) {
    try {
        TTransacao transacao(pConexao);
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("INSERT INTO %1 (ID_NFE_CABECALHO, CHAVE_ACESSO, XML, GERADA) VALUES (?, ?, ?, ?)")
                .arg(kTabela),
            {pIdVenda, pChave, pXml, QDateTime::currentMSecsSinceEpoch()});
        transacao.Commit();
        return pXml;
    } catch (const EQuorError&) {
        if (std::optional<TGuardada> guardada = LerGuardada(pConexao, pIdVenda))
            return ConferirChave(*guardada, pIdVenda, pChave);
        throw;
    }
}

// The copy in CaminhoSalvarXml, written whole or not at all: a half file would be taken for the invoice.
void GravarCopia(const QString& pCaminho, const QByteArray& pXml) {
    if (pCaminho.isEmpty() || QFileInfo::exists(pCaminho))
        return;
    if (!QDir().mkpath(QFileInfo(pCaminho).absolutePath()))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta %1").arg(QFileInfo(pCaminho).absolutePath()));
    QSaveFile arquivo(pCaminho);
    // The invoice names the customer (CPF): for the owner's eyes only.
    if (!arquivo.open(QIODevice::WriteOnly) ||
        !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        arquivo.write(pXml) != pXml.size() || !arquivo.commit())
        throw EQuorError(QStringLiteral("Não foi possível gravar a NFC-e em %1").arg(pCaminho));
}

}  // namespace

bool TemCertificado(int pIdVenda) {
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = ConfiguracaoDaVenda(*Venda(pIdVenda));
    return configuracao && !configuracao->CertificadoDigitalCaminho.trimmed().isEmpty();
}

std::optional<QByteArray> Guardada(int pIdVenda) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    CriarTabelaGuardadas(conexao);
    if (std::optional<TGuardada> guardada = LerGuardada(conexao, pIdVenda))
        return guardada->Xml;
    return std::nullopt;
}

QByteArray Gerar(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    const std::unique_ptr<TNfeCabecalhoVO> venda = Venda(pIdVenda);
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = ConfiguracaoDaVenda(*venda);
    const QString chave = venda->ChaveAcesso.trimmed() + venda->DigitoChaveAcesso.trimmed();
    // The key is made of digits only, so the file name cannot leave the folder.
    const bool chaveValida = chave.size() == 44 && std::all_of(chave.begin(), chave.end(), [](QChar c) {
                                 return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                             });
    const QString copia =
        configuracao && configuracao->SalvarXml.trimmed() == QLatin1String("S") && chaveValida
            ? QDir(configuracao->CaminhoSalvarXml.trimmed()).filePath(chave + QStringLiteral("-nfe.xml"))
            : QString();

    CriarTabelaGuardadas(conexao);
    if (std::optional<TGuardada> guardada = LerGuardada(conexao, pIdVenda)) {
        const QByteArray& xml = ConferirChave(*guardada, pIdVenda, chave);
        GravarCopia(copia, xml);
        return xml;
    }
    if (!configuracao || configuracao->CertificadoDigitalCaminho.trimmed().isEmpty())
        throw EQuorError(QStringLiteral("Sem certificado digital configurado para assinar a NFC-e"));
    const QByteArray documento = Montar(pIdVenda, pConfiguracao);
    // The authority's content rules before the signature: a document it would
    // refuse is never signed, and the operator reads the authority's own reason.
    NfceRules::TRuleContext agora;
    agora.Now = QDateTime::currentDateTimeUtc();
    NfceRules::RequireValidNfce(documento, agora);
    const QByteArray xml =
        Assinar(documento, configuracao->CertificadoDigitalCaminho.trimmed(), CertificatePassword::Read(*configuracao));
    // A document that does not fit the schema is never kept nor delivered.
    Validar(xml, configuracao->CaminhoSchemas);
    const QByteArray guardada = Guardar(conexao, pIdVenda, chave, xml);
    GravarCopia(copia, guardada);
    return guardada;
}

}  // namespace NfeXml
