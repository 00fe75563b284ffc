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
#include "fiscal/Contingency.h"
#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Voiding.h"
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

}  // namespace

// The tables are the program's own, beside the model's: made on first use, on whichever kind the till or the
// server runs. Another process making them meanwhile is no error. The kept documents, what the authority
// made of each (see Authorization), and their events (see Cancellation).
void CriarTabelaGuardadas(TFDataModuleConexao& pConexao) {
    const TDialect::TRow& dialeto = pConexao.Dialeto();
    if (dialeto.BinaryType[0] == '\0')
        throw EQuorError(QStringLiteral("O banco %1 não guarda NFC-e").arg(pConexao.getBanco()));
    pConexao.CriarTabelaSeFaltar(
        kTabela, QStringLiteral("ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, CHAVE_ACESSO VARCHAR(44) NOT NULL, "
                                "XML %1 NOT NULL, GERADA BIGINT NOT NULL")
                     .arg(QLatin1String(dialeto.BinaryType)));
    pConexao.CriarTabelaSeFaltar(
        QStringLiteral("QUOR_NFE_AUTORIZACAO"),
        QStringLiteral("ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, CHAVE_ACESSO VARCHAR(44) NOT NULL, "
                       "SITUACAO CHAR(1) NOT NULL, CSTAT INTEGER NOT NULL, XMOTIVO VARCHAR(255), "
                       "PROTOCOLO VARCHAR(20), RECEBIDA VARCHAR(30), RECIBO VARCHAR(20), "
                       "ATUALIZADA BIGINT NOT NULL"));
    // The events of an authorized invoice (its cancellation): one row per sale and event type, with the
    // procEventoNFe once the authority registered it.
    pConexao.CriarTabelaSeFaltar(
        QStringLiteral("QUOR_NFE_EVENTO"),
        QStringLiteral("ID_NFE_CABECALHO INTEGER NOT NULL, TP_EVENTO INTEGER NOT NULL, CHAVE_ACESSO VARCHAR(44) NOT "
                       "NULL, SITUACAO CHAR(1) NOT NULL, CSTAT INTEGER NOT NULL, XMOTIVO VARCHAR(255), PROTOCOLO "
                       "VARCHAR(20), REGISTRADO VARCHAR(30), XML %1, ATUALIZADA BIGINT NOT NULL, "
                       "PRIMARY KEY (ID_NFE_CABECALHO, TP_EVENTO)")
            .arg(QLatin1String(dialeto.BinaryType)));
    // The attempts an offline invoice replaced, and the voided ranges: made here with the others, before any
    // transmitter runs, so that no table is made while another connection is in the middle of a sale.
    Contingency::CreateTable(pConexao);
    Voiding::CreateTable(pConexao);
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
// A copy already there stays unless pSubstituir: the draft is the same bytes each time, an answer is not.
void GravarCopia(const QString& pCaminho, const QByteArray& pXml, bool pSubstituir = false) {
    if (pCaminho.isEmpty() || (!pSubstituir && QFileInfo::exists(pCaminho)))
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

namespace {

// The folder of the copies, when the company keeps them, and a key that can name a file.
QString PastaCopias(const TNfeCabecalhoVO& pVenda, const QString& pChave) {
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = ConfiguracaoDaVenda(pVenda);
    // The key is made of digits only, so the file name cannot leave the folder.
    const bool chaveValida = pChave.size() == 44 && std::all_of(pChave.begin(), pChave.end(), [](QChar c) {
                                 return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                             });
    if (!configuracao || configuracao->SalvarXml.trimmed() != QLatin1String("S") || !chaveValida)
        return {};
    return configuracao->CaminhoSalvarXml.trimmed();
}

}  // namespace

TCertificado CertificadoDaVenda(int pIdVenda) {
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = ConfiguracaoDaVenda(*Venda(pIdVenda));
    if (!configuracao || configuracao->CertificadoDigitalCaminho.trimmed().isEmpty())
        throw EQuorError(QStringLiteral("Sem certificado digital configurado para a NFC-e"));
    return {configuracao->CertificadoDigitalCaminho.trimmed(), CertificatePassword::Read(*configuracao)};
}

void SubstituirGuardada(int pIdVenda, const QString& pChave, const QByteArray& pXml) {
    const QString sql =
        QStringLiteral("UPDATE %1 SET XML = ?, GERADA = ? WHERE ID_NFE_CABECALHO = ? AND CHAVE_ACESSO = ?")
            .arg(kTabela);
    if (TQuorORM::ComandoSQLContando(sql, {pXml, QDateTime::currentMSecsSinceEpoch(), pIdVenda, pChave}) != 1)
        throw EQuorError(QStringLiteral("A venda %1 não tem NFC-e guardada com a chave %2 para substituir")
                             .arg(pIdVenda)
                             .arg(pChave));
}

void DescartarGuardada(int pIdVenda) {
    TQuorORM::ComandoSQLOuErro(QStringLiteral("DELETE FROM %1 WHERE ID_NFE_CABECALHO = ?").arg(kTabela), {pIdVenda});
}

void GravarCopiaAutorizada(int pIdVenda, const QString& pChave, const QByteArray& pXml) {
    const QString pasta = PastaCopias(*Venda(pIdVenda), pChave);
    if (pasta.isEmpty())
        return;
    const QDir dir(pasta);
    GravarCopia(dir.filePath(pChave + QStringLiteral("-procNFe.xml")), pXml, true);
    // The draft's copy would be taken for an invoice that was never authorized.
    QFile::remove(dir.filePath(pChave + QStringLiteral("-nfe.xml")));
}

void GravarCopiaEvento(int pIdVenda, const QString& pChave, int pTpEvento, int pSequencia, const QByteArray& pXml) {
    const QString pasta = PastaCopias(*Venda(pIdVenda), pChave);
    if (pasta.isEmpty())
        return;
    // Numbers and the key's digits only: the name stays in the folder.
    GravarCopia(
        QDir(pasta).filePath(QStringLiteral("%1-%2-%3-procEventoNFe.xml").arg(pChave).arg(pTpEvento).arg(pSequencia)),
        pXml, true);
}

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
    const QString pasta = PastaCopias(*venda, chave);
    const QString copia = pasta.isEmpty() ? QString() : QDir(pasta).filePath(chave + QStringLiteral("-nfe.xml"));

    CriarTabelaGuardadas(conexao);
    if (std::optional<TGuardada> guardada = LerGuardada(conexao, pIdVenda)) {
        const QByteArray& xml = ConferirChave(*guardada, pIdVenda, chave);
        // Once authorized, the kept document is the nfeProc, whose copy has a name of its own.
        if (!xml.contains("<nfeProc"))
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
    const QString certificado = configuracao->CertificadoDigitalCaminho.trimmed();
    const QString senha = CertificatePassword::Read(*configuracao);
    QByteArray xml = Assinar(documento, certificado, senha);
    // Offline, the QR code carries what the signature made.
    if (Contingency::IsOffline(chave))
        xml = ComQrCodeOffline(xml, pConfiguracao, certificado, senha);
    // A document that does not fit the schema is never kept nor delivered.
    Validar(xml, configuracao->CaminhoSchemas);
    const QByteArray guardada = Guardar(conexao, pIdVenda, chave, xml);
    GravarCopia(copia, guardada);
    return guardada;
}

}  // namespace NfeXml
