/*
 * Produces the till's status line about the tax authority. Ask() queries the sale controller's
 * SituacaoAutorizador with a silent error box in force, From() maps the returned record into a
 * TAuthorityStatus, and Text() renders that status for the operator.
 */
#include "sale/AuthorityStatus.h"

#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/ErrorBox.h"
#include "controller/VendaController.h"
#include "model/SituacaoAutorizadorVO.h"

QString TAuthorityStatus::Text() const {
    if (!Known)
        return QStringLiteral("Autorizador: situação desconhecida");
    QString text;
    if (Down)
        text = QStringLiteral("Contingência desde %1: NFC-e emitidas offline")
                   .arg(DownSince.toString(DownSince.date() == QDate::currentDate() ? QStringLiteral("HH:mm")
                                                                                    : QStringLiteral("dd/MM HH:mm")));
    else
        text = QStringLiteral("Autorizador: online");
    // Zero adds nothing; one and several get singular and plural wording.
    if (Pending > 0)
        text += Pending == 1 ? QStringLiteral(" · 1 NFC-e pendente de autorização")
                             : QStringLiteral(" · %1 NFC-e pendentes de autorização").arg(Pending);
    if (Rejected > 0)
        text += Rejected == 1 ? QStringLiteral(" · 1 rejeitada após a venda: avise o responsável")
                              : QStringLiteral(" · %1 rejeitadas após a venda: avise o responsável").arg(Rejected);
    return text;
}

TAuthorityStatus TAuthorityStatus::From(const TSituacaoAutorizadorVO& pSituacao) {
    TAuthorityStatus status;
    status.Known = true;
    // An empty ForaDesde means the authority is reachable; otherwise it is read as an ISO
    // date-time and converted to this till's local time.
    status.Down = !pSituacao.ForaDesde.isEmpty();
    if (status.Down)
        status.DownSince = QDateTime::fromString(pSituacao.ForaDesde, Qt::ISODate).toLocalTime();
    status.Pending = pSituacao.Pendentes;
    status.Rejected = pSituacao.Rejeitadas;
    return status;
}

namespace {

// A status line that cannot be read is no error for the operator to dismiss: the line is just not shown.
class TQuietBox final : public TErrorBox {
public:
    void ShowError(const QString&, const QString&) override {}
};

}  // namespace

TAuthorityStatus TAuthorityStatus::Ask() {
    TQuietBox quiet;
    // While the scope lives, errors of the call go to the quiet box, so a failed request shows
    // nothing and Ask returns the default status, whose Known is false.
    const TErrorBoxScope scope(quiet);
    const std::unique_ptr<TSituacaoAutorizadorVO> situacao = TController::BuscarObjetoAs<TSituacaoAutorizadorVO>(
        TVendaController::NomeQualificado(), QStringLiteral("SituacaoAutorizador"), {}, QStringLiteral("GET"));
    return situacao ? From(*situacao) : TAuthorityStatus();
}
