#pragma once

#include <QString>
#include <memory>

#include "controller/Controller.h"
#include "fiscal/StatusNota.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"

// The sale: the NF-e/NFC-e header with its recipient, the items with their
// ICMS record, their cancellation and the DANFE file of the sale.
//
// Every operation that writes more than one row runs in one transaction, so a
// failure part-way leaves no partial sale, item or cancellation behind.
class TSituacaoAutorizadorVO;

class TVendaController : public TController {
public:
    TVendaController() = delete;

    static QString NomeQualificado() { return QStringLiteral("VendaController.TVendaController"); }
    static void Register();

    // ObjetoRetorno receives the first matching header (or item), with its lists.
    static void VendaCabecalho(const QString& pFiltro);
    static void VendaDetalhe(const QString& pFiltro);

    // Stores the header, and its recipient when it carries a CPF or CNPJ;
    // ObjetoRetorno receives the header read back.
    static void Insere(TNfeCabecalhoVO* pObjeto);
    // Stores the item and its ICMS record; ObjetoRetorno receives the item read back.
    static void InsereItem(TNfeDetalheVO* pObjeto);
    // Updates the header; updates the recipient, or inserts it when it has no id
    // yet. The flag also goes to RetornoBoolean, as with CancelaVenda. A header
    // whose StatusNota closes the sale is closed by Encerra instead.
    static bool Altera(TNfeCabecalhoVO* pObjeto);
    // Closes the stored sale: the caller gives only the sale's discount and
    // expenses, its recipient and its additional information; the items get
    // their share of the discount, the totals are summed from them, the
    // payments must cover the total (the change is what they pass it by), the
    // emission time is the issuer's clock, and when the company has a
    // certificate the NFC-e is made, checked, signed and kept. Any failure
    // leaves the sale open as it was and reaches the caller as the error.
    // Closing a closed sale again changes nothing. pObjeto receives the
    // closed sale as stored.
    static bool Encerra(TNfeCabecalhoVO* pObjeto);
    // Rewrites the header and its items, and marks every payment reversed.
    static bool CancelaVenda(TNfeCabecalhoVO* pObjeto);
    // Cancels the authorized NFC-e of sale pIdVenda with the tax authority
    // (event 110111, see fiscal/Cancellation) with the justification (15 to
    // 255 characters): a supervisor's operation, for any till's sale of the
    // store, within [Autorizador] PrazoCancelamentoMinutos (30 by default) of
    // the transmitting process's settings after the authorization. True when
    // the authority registered it: the sale is then CanceladaAposAutorizacao
    // and its payments are reversed. Any other end is an EQuorError that says
    // what the operator must know (the authority's code and reason, the
    // deadline passed, an answer still unknown, already cancelled), and the
    // invoice stays authorized.
    static bool CancelaNFe(int pIdVenda, const QString& pJustificativa);
    // Voids with the authority, now, the invoice numbers that were taken and
    // never used (a till killed before it stored its sale, a sale given up
    // before it closed), as the transmitter does once a day: a supervisor's
    // operation. True when every range found was voided (or none was found);
    // otherwise an EQuorError names the ranges left and why.
    static bool InutilizaNumeracao();
    // Where the store's invoices stand with the authority, as this process (the server in three tiers) last
    // found it. Any till may ask.
    static std::unique_ptr<TSituacaoAutorizadorVO> SituacaoAutorizador();
    // Deletes the item numbered pItem of the caller's sale in progress (the
    // call context's current sale), with its tax records and its fuel,
    // vehicle, weapon and medicine details. False, and nothing deleted, when
    // the caller has no sale or the sale has no such item.
    static bool CancelaItemVenda(int pItem);
    // The discount of the item numbered pNumeroItem of the caller's sale in
    // progress becomes pCentavos (0 takes it away); the item is priced again
    // and ObjetoRetorno receives it as stored. Past the cashier's limit it
    // needs a supervisor's approval of the sale (AutorizaDesconto).
    static void DescontoItem(int pNumeroItem, int pCentavos);
    // A supervisor's approval, at the till, of discounts on the caller's sale
    // in progress up to pCentavos in all: true when pLogin and pSenha are a
    // supervisor's or a manager's, and then the approval is recorded with who
    // gave it. A wrong password counts against the login as a failed login does.
    static bool AutorizaDesconto(const QString& pLogin, const QString& pSenha, int pCentavos);
    // A supervisor's approval, at a cashier's till, of the cancellation of an
    // authorized NFC-e (event 110111, as CancelaNFe): the invoice is the
    // store's NFC-e of series pSerie and number pNumero, found here, and the
    // justification is checked first (15 to 255 characters). False, and
    // nothing changed, when pLogin and pSenha are not a supervisor's or a
    // manager's: a wrong password counts against the login as a failed login
    // does. With them, the cancellation runs as CancelaNFe, who approved it
    // is recorded (QUOR_CANCELAMENTO_APROVADO), and any end but the
    // authority's registration is an EQuorError that says what happened.
    static bool CancelaNFeSupervisor(const QString& pLogin, const QString& pSenha, int pSerie, int pNumero,
                                     const QString& pJustificativa);
    // The discount that a supervisor approved for the sale, in cents (0: none).
    static qint64 DescontoAprovado(int pIdVenda);
    // Takes back an open sale that a till started before it ended (closed or
    // killed) in the middle of it: ObjetoRetorno receives the header with its
    // items. Refused (EQuorError) when there is no such sale or the sale is no
    // longer open. pProva is what the till kept of the session that started
    // the sale (ProvaRetomada); the application server checks it and then
    // makes the sale the caller's current one, so that a till takes back only
    // its own sale. In two tiers the till's own settings are the only record.
    static void RetomaVenda(int pIdVenda, const QString& pProva);
    // What a till keeps so that it can take its open sale back after a new
    // start: derived from the session id under which the sale started, so the
    // kept text does not open that session.
    static QString ProvaRetomada(const QString& pIdSessao);
    // Renders the DANFE NFC-e of the caller's sale in progress (or else of the
    // newest sale) to the configured DANFE path and returns that path; the
    // argument plays no part.
    static QString GerarNFe(const QString& pFiltro);
    // Writes the signed NFC-e XML of the same sale (made and kept once, see
    // NfeXml::Gerar) as NFeNFCe.xml beside the DANFE path and returns that
    // path: the file answer of "GerarXml", for the office's accountant.
    static QString GerarXml(const QString& pFiltro);
    // The same signed XML as bytes, written nowhere but its keeping: what the
    // application server sends as the file answer of "GerarXml".
    static QByteArray GerarXmlBytes();
    // The same DANFE as PDF bytes, written nowhere: what the application server
    // sends as the file answer of "GerarNFe". The sale is the call context's
    // current sale, or else the newest sale; the CSC and the QR settings come
    // from the call context's settings file. When the company has a
    // certificate, the sale's signed invoice is made and kept too.
    static QByteArray GerarNFePdf();
    // The sale that the DANFE shows: the call context's current sale, or else
    // the newest sale; 0 when there is no sale at all.
    static int VendaDoDanfe();
    // The call context's settings file, or QuorPDV.ini beside the program.
    static QString ArquivoConfiguracao();

    // The DANFE path that the settings file names ([Fiscal] CaminhoDanfe), or
    // the default beside the program when it names none.
    static QString CaminhoDanfe(const QString& pArquivoConfiguracao);
    static QString CaminhoDanfePadrao();

    // Refuses (EQuorError) a sale that the caller's session does not hold: on
    // the server, every operation on a sale is its own till's.
    static void ExigirVendaDoChamador(int pIdVenda);
    // Refuses a discount past the cashier's limit (a share of pBruto) unless
    // the caller is a supervisor or a supervisor approved at least that much
    // for the sale; pOnde names the item or the sale.
    static void ExigirAutorizacaoDesconto(int pIdVenda, long double pDesconto, long double pBruto,
                                          const QString& pOnde);

    // The stored sale, which must exist, be the caller's and still be open:
    // what items and payments go to. Throws EQuorError otherwise.
    static std::unique_ptr<TNfeCabecalhoVO> VendaAberta(int pIdVenda);

    // Has the kept invoice of the closed sale authorized by the tax authority
    // ([Autorizador] of the settings file). Throws EQuorError with the
    // authority's code and reason, or why it is still pending: the DANFE and
    // the XML are delivered only for an authorized invoice.
    static void ExigirAutorizacao(int pIdVenda);

    // A sale whose StatusNota is this value or above is no longer open: closing
    // writes 4, and the later states of an invoice are numbered above it.
    static constexpr int StatusNotaEncerrada = StatusNota::Encerrada;
};
