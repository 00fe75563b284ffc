/*
 * Builds the unsigned NFC-e XML of a closed sale from its stored rows, and completes the QR code
 * of an already signed offline invoice. Montar loads the sale, checks its status, key and
 * payments, and settles the QR code. It then writes ide, emit, dest, each det, the totals,
 * transport, payments, the technical party and infNFeSupl in schema order. TEscritor, a thin
 * wrapper over QXmlStreamWriter filling a caller-owned QByteArray, does the writing, and each
 * Abrir must be matched by one Fechar. The NfeXmlAux helpers each write one group and throw
 * EQuorError for records the schema or the regime would refuse. ComQrCodeOffline reads fields back
 * out of the signed bytes and splices the finished QR content between the qrCode tags, leaving
 * everything else byte for byte.
 */
#include "fiscal/NfeXml.h"
#include "fiscal/StatusNota.h"

#include <QDebug>
#include <QTimeZone>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>
#include <vector>

#include "fiscal/AccessKey.h"
#include "fiscal/FormatoFiscal.h"
#include "fiscal/Identifiers.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/Money.h"
#include "fiscal/NfceRules.h"
#include "fiscal/QrCodeNfce.h"
#include "fiscal/SaleMath.h"
#include "fiscal/TabelaNfce.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/QuorORM.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace NfeXmlAux {

using FormatoFiscal::Digitos;
using FormatoFiscal::Documento;

// Declared as the default namespace just before NFe opens, so every element written after it
// inherits the namespace without a prefix.
const QString kNamespaceNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The tax authority rejects a homologation NFC-e whose first item, or whose
// named recipient, is called otherwise.
const QString kProdutoHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kDestinatarioHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// Every monetary field goes through here, while rates and quantities use FormatoFiscal::Xml with
// an explicit number of decimals.
QString Valor(long double pValor) {
    return Money::Xml(pValor);
}

// The schema's texts have no leading or trailing blanks and no line breaks.
QString Texto(const QString& pTexto, int pMaximo) {
    // simplified() also collapses inner runs of whitespace to one space, and left() then cuts to
    // pMaximo characters; for example "  Rua   A\n" becomes "Rua A".
    return pTexto.simplified().left(pMaximo);
}

// Numbers that the schema writes without leading zeros (series, invoice number).
QString SemZerosEsquerda(const QString& pNumero) {
    const QString digitos = Digitos(pNumero);
    qsizetype i = 0;
    while (i + 1 < digitos.size() && digitos[i] == QLatin1Char('0'))
        ++i;
    return digitos.mid(i);
}

// Writes into the QByteArray the caller passes, which must outlive the writer; Fechar closes
// whichever element was opened last, so the nesting of the output follows the order of the calls.
class TEscritor {
public:
    explicit TEscritor(QByteArray* pSaida) : m_xml(pSaida) {}
    void Abrir(const QString& pNome) { m_xml.writeStartElement(pNome); }
    void Fechar() { m_xml.writeEndElement(); }
    void Campo(const QString& pNome, const QString& pValor) { m_xml.writeTextElement(pNome, pValor); }
    // Leaves out an optional field that has no value.
    void Opcional(const QString& pNome, const QString& pValor) {
        if (!pValor.isEmpty())
            m_xml.writeTextElement(pNome, pValor);
    }
    // Omits the field only when the value compares exactly equal to zero; any other value is
    // written, formatted through Valor.
    void OpcionalValor(const QString& pNome, long double pValor) {
        if (pValor != 0)
            m_xml.writeTextElement(pNome, Valor(pValor));
    }
    // Exposes the underlying writer for what the wrapper has no method for: attributes, the
    // namespace and the start and end of the document.
    QXmlStreamWriter& Xml() { return m_xml; }

private:
    QXmlStreamWriter m_xml;
};

// The group of the item's ICMS record, which must be the one that the issuer's
// regime gives its situation: a record that does not fit (a CST for a Simples
// issuer, CST 00 at no rate) was never made by the sale's arithmetic, and is
// refused rather than signed as it stands.
void EscreverIcms(TEscritor& x, const TNfeDetalheImpostoIcmsVO& icms, const QString& pCrt, int pItem) {
    // The stored situation is trimmed before comparison, so padded codes from the database do not
    // count as a mismatch; the rate is passed so that Normalized can judge a CST that needs one.
    const SaleMath::TIcmsSituation gravada{icms.CstIcms.trimmed(), icms.Csosn.trimmed(), icms.AliquotaIcms};
    const SaleMath::TIcmsSituation situacao = SaleMath::Normalized(pCrt, gravada, pItem);
    // Only Cst and Csosn are compared: if Normalized changed either, the stored record was not
    // made under the issuer's regime; the message names whichever of the two codes was stored.
    if (situacao.Cst != gravada.Cst || situacao.Csosn != gravada.Csosn)
        throw EQuorError(QStringLiteral("Rejeição 590: item %1 com %2 %3, que não é do regime da empresa (CRT %4); "
                                        "registre o item de novo")
                             .arg(pItem)
                             .arg(gravada.Cst.isEmpty() ? QStringLiteral("CSOSN") : QStringLiteral("CST"),
                                  gravada.Cst.isEmpty() ? gravada.Csosn : gravada.Cst, pCrt));
    const QString origem = QString::number(icms.OrigemMercadoria);
    x.Abrir(QStringLiteral("ICMS"));
    if (!situacao.Csosn.isEmpty()) {
        // A CSOSN of 500 gets the ICMSSN500 group; every other CSOSN is written inside ICMSSN102
        // with its own code.
        x.Abrir(situacao.Csosn == QLatin1String("500") ? QStringLiteral("ICMSSN500") : QStringLiteral("ICMSSN102"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CSOSN"), situacao.Csosn);
    } else if (situacao.Cst == QLatin1String("00")) {
        x.Abrir(QStringLiteral("ICMS00"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CST"), situacao.Cst);
        x.Campo(QStringLiteral("modBC"), QString::number(icms.ModalidadeBcIcms));
        x.Campo(QStringLiteral("vBC"), Valor(icms.BaseCalculoIcms));
        x.Campo(QStringLiteral("pICMS"), FormatoFiscal::Xml(icms.AliquotaIcms, 4));
        x.Campo(QStringLiteral("vICMS"), Valor(icms.ValorIcms));
    } else if (situacao.Cst == QLatin1String("60")) {
        // Tax already collected by substitution earlier in the chain: nothing of its own here.
        x.Abrir(QStringLiteral("ICMS60"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CST"), situacao.Cst);
    } else {
        x.Abrir(QStringLiteral("ICMS40"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CST"), situacao.Cst);
        // The exempted value and its reason go together, and only when there is an exempted value.
        if (icms.ValorIcmsDesonerado != 0) {
            x.Campo(QStringLiteral("vICMSDeson"), Valor(icms.ValorIcmsDesonerado));
            x.Campo(QStringLiteral("motDesICMS"), QString::number(icms.MotivoDesoneracaoIcms));
        }
    }
    // Two closes: the first ends the situation group opened in whichever branch ran, the second
    // ends ICMS.
    x.Fechar();
    x.Fechar();
}

// PIS and COFINS share their groups' shapes; pGrupo is "PIS" or "COFINS".
void EscreverContribuicao(TEscritor& x, const QString& pGrupo, const QString& pCst, long double pBase,
                          long double pAliquota, long double pValor, int pItem) {
    // A non-numeric CST converts to 0 and falls through to the error; "07" converts to 7 and takes
    // the NT branch, while the stored text, not the number, is written.
    const int cst = pCst.toInt();
    x.Abrir(pGrupo);
    // Group and field names are built from pGrupo: for "PIS" this gives PISAliq, pPIS and vPIS.
    if (cst == 1 || cst == 2) {
        x.Abrir(pGrupo + QStringLiteral("Aliq"));
        x.Campo(QStringLiteral("CST"), pCst);
        x.Campo(QStringLiteral("vBC"), Valor(pBase));
        x.Campo(QStringLiteral("p") + pGrupo, FormatoFiscal::Xml(pAliquota, 4));
        x.Campo(QStringLiteral("v") + pGrupo, Valor(pValor));
    } else if (cst >= 4 && cst <= 9 && cst != 5) {
        x.Abrir(pGrupo + QStringLiteral("NT"));
        x.Campo(QStringLiteral("CST"), pCst);
    } else if (cst >= 49 && cst <= 99) {
        x.Abrir(pGrupo + QStringLiteral("Outr"));
        x.Campo(QStringLiteral("CST"), pCst);
        x.Campo(QStringLiteral("vBC"), Valor(pBase));
        x.Campo(QStringLiteral("p") + pGrupo, FormatoFiscal::Xml(pAliquota, 4));
        x.Campo(QStringLiteral("v") + pGrupo, Valor(pValor));
    } else {
        throw EQuorError(QStringLiteral("Item %1: CST de %2 \"%3\" não é emitido em NFC-e por este sistema")
                             .arg(pItem)
                             .arg(pGrupo, pCst));
    }
    x.Fechar();
    x.Fechar();
}

// A GTIN whose check digit does not add up would have the invoice refused:
// the item goes out as having none, and the catalogue's error is logged so
// that someone corrects the product.
QString Gtin(const QString& pGtin, const QString& pProduto) {
    // A blank GTIN, or one already stored as "SEM GTIN", goes out as "SEM GTIN" without a check or
    // a log entry.
    const QString gtin = pGtin.trimmed();
    if (gtin.isEmpty() || gtin == QLatin1String("SEM GTIN"))
        return QStringLiteral("SEM GTIN");
    if (!Identifiers::IsValidGtin(gtin)) {
        qWarning().noquote() << QStringLiteral("GTIN \"%1\" de \"%2\" com dígito verificador errado: a NFC-e leva "
                                               "\"SEM GTIN\"; corrija o cadastro do produto")
                                    .arg(gtin, pProduto);
        return QStringLiteral("SEM GTIN");
    }
    return gtin;
}

// The item as it was stored: its values and taxes were made, and the sale's
// discount spread over it, by the sale's arithmetic when the sale closed.
void EscreverItem(TEscritor& x, const TNfeDetalheVO& item, int pNumero, bool pHomologacao, const QString& pCrt) {
    // nItem has to be written right after det opens, before any child, since a writer attribute
    // belongs to the element just started.
    x.Abrir(QStringLiteral("det"));
    x.Xml().writeAttribute(QStringLiteral("nItem"), QString::number(pNumero));
    x.Abrir(QStringLiteral("prod"));
    x.Campo(QStringLiteral("cProd"), Texto(item.CodigoProduto, 60));
    x.Campo(QStringLiteral("cEAN"), Gtin(item.Gtin, item.NomeProduto));
    // In homologation only the first item's name is replaced; later items keep their own names.
    x.Campo(QStringLiteral("xProd"), pHomologacao && pNumero == 1 ? kProdutoHomologacao : Texto(item.NomeProduto, 120));
    // When the stored NCM has no digits, "00" is written.
    x.Campo(QStringLiteral("NCM"), Digitos(item.Ncm).isEmpty() ? QStringLiteral("00") : Digitos(item.Ncm));
    // A CFOP that is zero or negative is written as 5102.
    x.Campo(QStringLiteral("CFOP"), QString::number(item.Cfop > 0 ? item.Cfop : 5102));
    x.Campo(QStringLiteral("uCom"), Texto(item.UnidadeComercial, 6));
    x.Campo(QStringLiteral("qCom"), FormatoFiscal::Xml(item.QuantidadeComercial, 4));
    x.Campo(QStringLiteral("vUnCom"), FormatoFiscal::Xml(item.ValorUnitarioComercial, 10));
    x.Campo(QStringLiteral("vProd"), Valor(item.ValorBrutoProduto));
    // The tributable GTIN falls back to the commercial one when blank, and either one passes the
    // same check-digit test.
    x.Campo(QStringLiteral("cEANTrib"),
            Gtin(item.GtinUnidadeTributavel.trimmed().isEmpty() ? item.Gtin : item.GtinUnidadeTributavel,
                 item.NomeProduto));
    x.Campo(QStringLiteral("uTrib"), Texto(item.UnidadeTributavel, 6));
    x.Campo(QStringLiteral("qTrib"), FormatoFiscal::Xml(item.QuantidadeTributavel, 4));
    x.Campo(QStringLiteral("vUnTrib"), FormatoFiscal::Xml(item.ValorUnitarioTributavel, 10));
    x.OpcionalValor(QStringLiteral("vFrete"), item.ValorFrete);
    x.OpcionalValor(QStringLiteral("vSeg"), item.ValorSeguro);
    x.OpcionalValor(QStringLiteral("vDesc"), item.ValorDesconto);
    x.OpcionalValor(QStringLiteral("vOutro"), item.ValorOutrasDespesas);
    // indTot is always 1, so every item's vProd counts in the invoice total.
    x.Campo(QStringLiteral("indTot"), QStringLiteral("1"));
    x.Fechar();

    x.Abrir(QStringLiteral("imposto"));
    x.OpcionalValor(QStringLiteral("vTotTrib"), item.ValorTotalTributos);
    // A missing ICMS record becomes a default-constructed one, so an ICMS group is always
    // attempted; EscreverIcms judges its empty situation like any other.
    const TNfeDetalheImpostoIcmsVO semIcms;
    EscreverIcms(x, item.NfeDetalheImpostoIcmsVO ? *item.NfeDetalheImpostoIcmsVO : semIcms, pCrt, pNumero);
    // PIS is written only when the item has a PIS record with a non-blank CST; otherwise the item
    // has no PIS group at all. COFINS below follows the same rule.
    if (const auto* pis = item.NfeDetalheImpostoPisVO.get(); pis && !pis->CstPis.trimmed().isEmpty())
        EscreverContribuicao(x, QStringLiteral("PIS"), pis->CstPis.trimmed(), pis->ValorBaseCalculoPis,
                             pis->AliquotaPisPercentual, pis->ValorPis, pNumero);
    if (const auto* cofins = item.NfeDetalheImpostoCofinsVO.get(); cofins && !cofins->CstCofins.trimmed().isEmpty())
        EscreverContribuicao(x, QStringLiteral("COFINS"), cofins->CstCofins.trimmed(), cofins->BaseCalculoCofins,
                             cofins->AliquotaCofinsPercentual, cofins->ValorCofins, pNumero);
    x.Fechar();
    x.Fechar();
}

// Card payments name the card: tpIntegra 2, since the till does not drive the
// card terminal itself, with the acquirer's CNPJ, the brand and the
// authorisation code when the operator gave them.
void EscreverCartao(TEscritor& x, const TNfeFormaPagamentoVO& pPagamento) {
    x.Abrir(QStringLiteral("card"));
    x.Campo(QStringLiteral("tpIntegra"), QStringLiteral("2"));
    // The acquirer's CNPJ is written only when it has exactly 14 digits, and is left out
    // otherwise.
    const QString cnpj = Digitos(pPagamento.CnpjOperadoraCartao);
    if (cnpj.size() == 14)
        x.Campo(QStringLiteral("CNPJ"), cnpj);
    const QString bandeira = Digitos(pPagamento.Bandeira);
    // The brand's digits are padded or cut to two characters: "3" becomes "03", and "123" stays
    // "123" after padding, then left(2) cuts it to "12".
    if (!bandeira.isEmpty())
        x.Campo(QStringLiteral("tBand"), bandeira.rightJustified(2, QLatin1Char('0')).left(2));
    // cAut is left out when the authorisation code is blank after simplification.
    x.Opcional(QStringLiteral("cAut"), Texto(pPagamento.NumeroAutorizacao, 20));
    x.Fechar();
}

// The software's technical party, for the states that ask for it. A party
// set in part is a settings error, named here rather than by the schema.
void EscreverRespTec(TEscritor& x, const TConfiguracaoDanfe& c, const QString& pUf) {
    const QString cnpj = Digitos(c.RespTecCnpj);
    const QString fone = Digitos(c.RespTecFone);
    const QString contato = Texto(c.RespTecContato, 60);
    const QString email = c.RespTecEmail.trimmed();
    // With all four settings blank the group is skipped silently; only a party that is partly set
    // is an error.
    if (cnpj.isEmpty() && fone.isEmpty() && contato.isEmpty() && email.isEmpty())
        return;
    // An empty list of states means every state; pUf is compared as given, upper-cased by the
    // caller.
    if (!c.RespTecUfs.isEmpty() && !c.RespTecUfs.contains(pUf))
        return;
    // Each field's limits are checked after cleaning; for example the phone "(11) 3333-4444"
    // reduces to 10 digits and passes.
    if (cnpj.size() != 14 || contato.size() < 2 || email.size() < 6 || email.size() > 60 || fone.size() < 6 ||
        fone.size() > 14)
        throw EQuorError(QStringLiteral("Responsável técnico incompleto nas configurações [Fiscal]: RespTecCnpj "
                                        "(14 dígitos), RespTecContato, RespTecEmail e RespTecFone (6 a 14 dígitos)"));
    x.Abrir(QStringLiteral("infRespTec"));
    x.Campo(QStringLiteral("CNPJ"), cnpj);
    x.Campo(QStringLiteral("xContato"), contato);
    x.Campo(QStringLiteral("email"), email);
    x.Campo(QStringLiteral("fone"), fone);
    x.Fechar();
}

// A sale whose StatusNota is this or above has closed.

}  // namespace NfeXmlAux

namespace NfeXml {

using namespace NfeXmlAux;

QByteArray Montar(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao) {
    // The sale's header row is loaded by its id; a missing row becomes the "not found" error.
    const std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(pIdVenda), false);
    if (!venda)
        throw EQuorError(QStringLiteral("Venda %1 não encontrada para a NFC-e").arg(pIdVenda));
    // An invoice is the record of a finished sale: made earlier it would be
    // kept with the items and payments of that moment and handed out forever.
    if (venda->StatusNota < StatusNota::Encerrada)
        throw EQuorError(
            QStringLiteral("A NFC-e da venda %1 só é gerada depois que a venda é encerrada e paga").arg(pIdVenda));
    // The key is the stored 43-digit key plus its separate check digit, reduced to digits;
    // whitespace or punctuation in either part does not count.
    const QString chave = Digitos(venda->ChaveAcesso.trimmed() + venda->DigitoChaveAcesso.trimmed());
    if (!AccessKey::IsValid(chave))
        throw EQuorError(QStringLiteral("Venda %1: a chave de acesso \"%2\" não tem 44 dígitos com o dígito "
                                        "verificador certo")
                             .arg(pIdVenda)
                             .arg(chave));
    // UF, numeric code, series, number and emission type are read from the key rather than from
    // the header, so ide always agrees with the Id attribute.
    const TAccessKeyFields campos = AccessKey::Parse(chave);

    // A sale with no company id falls back to the company with the lowest id.
    const int idEmpresa =
        venda->IdEmpresa > 0 ? venda->IdEmpresa : TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    const std::unique_ptr<TEmpresaVO> empresa =
        TQuorORM::ConsultarUmObjeto<TEmpresaVO>(QStringLiteral("ID = %1").arg(idEmpresa), false);
    if (!empresa)
        throw EQuorError(QStringLiteral("Venda %1: sem empresa emitente").arg(pIdVenda));
    const QString filtroEmpresa = QStringLiteral("ID_EMPRESA = %1").arg(idEmpresa);
    // The address is the company's principal one, else any of its addresses, else an empty record,
    // so the emit fields are written blank instead of reading a null pointer.
    std::unique_ptr<TEmpresaEnderecoVO> endereco =
        TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(filtroEmpresa + QStringLiteral(" AND PRINCIPAL = 'S'"), false);
    if (!endereco)
        endereco = TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(filtroEmpresa, false);
    if (!endereco)
        endereco = std::make_unique<TEmpresaEnderecoVO>();

    // Any Ambiente other than 1 is treated as homologation (2).
    const int ambiente = venda->Ambiente == 1 ? 1 : 2;
    const bool homologacao = ambiente == 2;
    const int uf = campos.Uf;
    // A blank CRT is taken as "3", and the same value drives both the emit CRT and each item's
    // ICMS check.
    const QString crt = empresa->Crt.trimmed().isEmpty() ? QStringLiteral("3") : empresa->Crt.trimmed();
    // The municipality code is the sale's own, else the address's, else the company's, taking the
    // first that is positive; it fills both cMunFG and cMun.
    const int municipio = venda->CodigoMunicipio > 0    ? venda->CodigoMunicipio
                          : endereco->MunicipioIbge > 0 ? endereco->MunicipioIbge
                                                        : empresa->CodigoIbgeCidade;
    // The QR code is settled first: a state that asks for the CSC gets no document without it.
    const QrCodeNfce::TQrCode qr = QrCodeNfce::Montar(chave, uf, ambiente, pConfiguracao, TTabelaNfce::Padrao());
    if (qr.SemCsc)
        throw EQuorError(QrCodeNfce::MensagemSemCsc(uf, ambiente));

    QByteArray saida;
    TEscritor x(&saida);
    x.Xml().writeStartDocument(QStringLiteral("1.0"));
    x.Xml().writeDefaultNamespace(kNamespaceNfe);
    x.Abrir(QStringLiteral("NFe"));
    x.Abrir(QStringLiteral("infNFe"));
    x.Xml().writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    x.Xml().writeAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + chave);

    x.Abrir(QStringLiteral("ide"));
    x.Campo(QStringLiteral("cUF"), QString::number(uf));
    x.Campo(QStringLiteral("cNF"), campos.NumericCode);
    x.Campo(QStringLiteral("natOp"),
            venda->NaturezaOperacao.trimmed().isEmpty() ? QStringLiteral("VENDA") : Texto(venda->NaturezaOperacao, 60));
    x.Campo(QStringLiteral("mod"), QStringLiteral("65"));
    x.Campo(QStringLiteral("serie"), QString::number(campos.Series));
    x.Campo(QStringLiteral("nNF"), QString::number(campos.Number));
    // The stored emission time is the issuer's wall clock when the sale closed.
    x.Campo(QStringLiteral("dhEmi"),
            IssuerClock::Format(IssuerClock::FromIssuerWallClock(QDateTimeFromDateTime(venda->DataHoraEmissao), uf)));
    x.Campo(QStringLiteral("tpNF"), QStringLiteral("1"));
    x.Campo(QStringLiteral("idDest"), QStringLiteral("1"));
    x.Campo(QStringLiteral("cMunFG"), QString::number(municipio));
    x.Campo(QStringLiteral("tpImp"), QStringLiteral("4"));
    x.Campo(QStringLiteral("tpEmis"), QString::number(campos.EmissionType));
    // cDV is the key's last digit, which is the check digit validated above.
    x.Campo(QStringLiteral("cDV"), chave.right(1));
    x.Campo(QStringLiteral("tpAmb"), QString::number(ambiente));
    // A FinalidadeEmissao that is zero or negative is written as 1.
    x.Campo(QStringLiteral("finNFe"), QString::number(venda->FinalidadeEmissao > 0 ? venda->FinalidadeEmissao : 1));
    x.Campo(QStringLiteral("indFinal"), QStringLiteral("1"));
    // A blank presence indicator is written as "1"; otherwise the stored text goes out trimmed but
    // unchecked.
    x.Campo(QStringLiteral("indPres"),
            venda->ConsumidorPresenca.trimmed().isEmpty() ? QStringLiteral("1") : venda->ConsumidorPresenca.trimmed());
    x.Campo(QStringLiteral("procEmi"), QStringLiteral("0"));
    x.Campo(QStringLiteral("verProc"), venda->VersaoProcessoEmissao.trimmed().isEmpty()
                                           ? QStringLiteral("QuorPDV 1.0")
                                           : Texto(venda->VersaoProcessoEmissao, 20));
    if (campos.EmissionType != 1) {
        // When and why the till stopped waiting for the authority: the offline invoice says so itself.
        x.Campo(QStringLiteral("dhCont"), IssuerClock::Format(IssuerClock::FromIssuerWallClock(
                                              QDateTimeFromDateTime(venda->DataEntradaContingencia), uf)));
        x.Campo(QStringLiteral("xJust"), Texto(venda->JustificativaContingencia, 256));
    }
    x.Fechar();

    x.Abrir(QStringLiteral("emit"));
    x.Campo(QStringLiteral("CNPJ"), Digitos(empresa->Cnpj));
    x.Campo(QStringLiteral("xNome"), Texto(empresa->RazaoSocial, 60));
    x.Opcional(QStringLiteral("xFant"), Texto(empresa->NomeFantasia, 60));
    x.Abrir(QStringLiteral("enderEmit"));
    x.Campo(QStringLiteral("xLgr"), Texto(endereco->Logradouro, 60));
    x.Campo(QStringLiteral("nro"), Texto(endereco->Numero, 60));
    x.Opcional(QStringLiteral("xCpl"), Texto(endereco->Complemento, 60));
    x.Campo(QStringLiteral("xBairro"), Texto(endereco->Bairro, 60));
    x.Campo(QStringLiteral("cMun"), QString::number(municipio));
    x.Campo(QStringLiteral("xMun"), Texto(endereco->Cidade, 60));
    x.Campo(QStringLiteral("UF"), endereco->Uf.trimmed().toUpper());
    x.Campo(QStringLiteral("CEP"), Digitos(endereco->Cep));
    x.Campo(QStringLiteral("cPais"), QStringLiteral("1058"));
    x.Campo(QStringLiteral("xPais"), QStringLiteral("BRASIL"));
    x.Opcional(QStringLiteral("fone"), Digitos(endereco->Fone));
    x.Fechar();
    x.Campo(QStringLiteral("IE"), Digitos(empresa->InscricaoEstadual));
    x.Campo(QStringLiteral("CRT"), crt);
    x.Fechar();

    // The recipient group appears only when there is a recipient row whose document is not empty
    // after Documento.
    if (const TNfeDestinatarioVO* destinatario = venda->NfeDestinatarioVO.get();
        destinatario && !Documento(destinatario->CpfCnpj).isEmpty()) {
        const QString documento = Documento(destinatario->CpfCnpj);
        x.Abrir(QStringLiteral("dest"));
        // An 11-character document is written as CPF; every other length is written as CNPJ.
        x.Campo(documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento);
        // In homologation the fixed name is always written, even when the stored name is blank.
        x.Opcional(QStringLiteral("xNome"), homologacao ? kDestinatarioHomologacao : Texto(destinatario->Nome, 60));
        x.Campo(QStringLiteral("indIEDest"), QStringLiteral("9"));
        x.Fechar();
    }

    const QString filtroVenda = QStringLiteral("ID_NFE_CABECALHO = %1").arg(pIdVenda);
    const auto itens = TQuorORM::ConsultarLista<TNfeDetalheVO>(filtroVenda, QStringLiteral("-1"), false);
    std::vector<const TNfeDetalheVO*> ordenados;
    for (const TNfeDetalheVO* item : *itens)
        ordenados.push_back(item);
    // Items are ordered by NumeroItem and then by Id, so repeated or zero item numbers still get a
    // fixed order; nItem is then renumbered 1..n by position, so stored numbers 3, 1, 1 become
    // nItem 1, 2, 3.
    std::stable_sort(ordenados.begin(), ordenados.end(), [](const TNfeDetalheVO* a, const TNfeDetalheVO* b) {
        return a->NumeroItem != b->NumeroItem ? a->NumeroItem < b->NumeroItem : a->Id < b->Id;
    });
    if (ordenados.empty())
        throw EQuorError(QStringLiteral("Venda %1: sem itens").arg(pIdVenda));
    int numero = 0;
    for (const TNfeDetalheVO* item : ordenados)
        EscreverItem(x, *item, ++numero, homologacao, crt);

    // The totals are the sums of what the items above carry, cent for cent.
    const SaleMath::TTotals totais = SaleMath::Totals(ordenados);
    x.Abrir(QStringLiteral("total"));
    x.Abrir(QStringLiteral("ICMSTot"));
    // The array's order is the order the schema requires; the groups this system does not use are
    // always written as Valor(0).
    const std::pair<const char*, long double> camposTotal[] = {{"vBC", totais.IcmsBase},
                                                               {"vICMS", totais.Icms},
                                                               {"vICMSDeson", totais.IcmsExempted},
                                                               {"vFCP", 0},
                                                               {"vBCST", 0},
                                                               {"vST", 0},
                                                               {"vFCPST", 0},
                                                               {"vFCPSTRet", 0},
                                                               {"vProd", totais.Products},
                                                               {"vFrete", totais.Freight},
                                                               {"vSeg", totais.Insurance},
                                                               {"vDesc", totais.Discount},
                                                               {"vII", 0},
                                                               {"vIPI", 0},
                                                               {"vIPIDevol", 0},
                                                               {"vPIS", totais.Pis},
                                                               {"vCOFINS", totais.Cofins},
                                                               {"vOutro", totais.Other},
                                                               {"vNF", totais.Invoice}};
    for (const auto& [nome, valor] : camposTotal)
        x.Campo(QLatin1String(nome), Valor(valor));
    // vTotTrib is left out when the sale's approximate taxes sum to zero.
    x.OpcionalValor(QStringLiteral("vTotTrib"), totais.ApproximateTaxes);
    x.Fechar();
    x.Fechar();

    x.Abrir(QStringLiteral("transp"));
    // The transport mode is always 9.
    x.Campo(QStringLiteral("modFrete"), QStringLiteral("9"));
    x.Fechar();

    const auto pagamentos = TQuorORM::ConsultarLista<TNfeFormaPagamentoVO>(filtroVenda, QStringLiteral("-1"), false);
    std::vector<const TNfeFormaPagamentoVO*> validos;
    for (const TNfeFormaPagamentoVO* pagamento : *pagamentos)
        // A reversed payment was given back: it paid nothing.
        if (pagamento->Estorno.trimmed() != QLatin1String("S"))
            validos.push_back(pagamento);
    const long double pago = SaleMath::Paid(validos);
    // Paid and total are compared as whole cents, so leftover fractions below a cent do not
    // decide; paying more than the total is allowed, and the excess becomes vTroco.
    if (validos.empty() || Money::ToCents(pago) < Money::ToCents(totais.Invoice))
        throw EQuorError(QStringLiteral("Rejeição 865: os pagamentos da venda %1 (%2) não cobrem o total da nota (%3)")
                             .arg(pIdVenda)
                             .arg(Money::Format(pago), Money::Format(totais.Invoice)));
    x.Abrir(QStringLiteral("pag"));
    for (const TNfeFormaPagamentoVO* pagamento : validos) {
        // The payment's form holds the type's code too: it answers when the type's row is missing.
        const TNfceTipoPagamentoVO* tipo = pagamento->NfceTipoPagamentoVO.get();
        // The code comes from the type row's digits, else the first two digits of the payment's
        // form; one digit is padded ("3" becomes "03"), and no digits at all gives "99".
        QString codigo = tipo ? Digitos(tipo->Codigo) : QString();
        if (codigo.isEmpty())
            codigo = Digitos(pagamento->Forma).left(2);
        codigo = codigo.isEmpty() ? QStringLiteral("99") : codigo.rightJustified(2, QLatin1Char('0'));
        x.Abrir(QStringLiteral("detPag"));
        x.Campo(QStringLiteral("tPag"), codigo);
        // Code 99 must carry xPag: the type row's description is used, or "Outros" when that is
        // shorter than two characters or there is no type row.
        if (codigo == QLatin1String("99")) {
            const QString descricao = Texto(tipo ? tipo->Descricao : QString(), 60);
            x.Campo(QStringLiteral("xPag"), descricao.size() >= 2 ? descricao : QStringLiteral("Outros"));
        }
        x.Campo(QStringLiteral("vPag"), Valor(pagamento->Valor));
        // Whether a card group follows is NfceRules' decision, based on the payment code alone.
        if (NfceRules::NeedsCardGroup(codigo))
            EscreverCartao(x, *pagamento);
        x.Fechar();
    }
    // vTroco is always written, including as zero when the payments match the total.
    x.Campo(QStringLiteral("vTroco"), Valor(SaleMath::Change(pago, totais.Invoice)));
    x.Fechar();
    // The technical party is checked against the address's state, not the UF from the key, and is
    // written last inside infNFe, after pag.
    EscreverRespTec(x, pConfiguracao, endereco->Uf.trimmed().toUpper());
    x.Fechar();  // infNFe

    // infNFeSupl is a sibling of infNFe inside NFe, so it stays outside the element that signing
    // covers.
    x.Abrir(QStringLiteral("infNFeSupl"));
    x.Campo(QStringLiteral("qrCode"), qr.Conteudo);
    x.Campo(QStringLiteral("urlChave"), qr.UrlConsulta);
    x.Fechar();
    x.Fechar();  // NFe
    // writeEndDocument also closes any element still open, so an unmatched Abrir would be closed
    // here rather than reported.
    x.Xml().writeEndDocument();
    return saida;
}

QByteArray ComQrCodeOffline(const QByteArray& pAssinada, const TConfiguracaoDanfe& pConfiguracao,
                            const QString& pCaminhoCertificado, const QString& pSenha) {
    // Every field except the digest is read from infNFe alone, so a same-named element elsewhere
    // in the document cannot be taken by mistake.
    const QByteArray infNFe = Elemento(pAssinada, "infNFe");
    const qsizetype at = infNFe.indexOf("Id=\"NFe");
    // The key is the 44 characters after the seven characters of Id="NFe; when that exact text is
    // absent, the key stays empty.
    const QString key = at < 0 ? QString() : QString::fromLatin1(infNFe.mid(at + 7, 44));
    const int ambiente = TextoDoElemento(infNFe, "tpAmb").toInt();
    const int uf = TextoDoElemento(infNFe, "cUF").toInt();
    QrCodeNfce::TOffline dados;
    // In the ISO date-time dhEmi, characters 8 and 9 are the day of the month.
    dados.Day = TextoDoElemento(infNFe, "dhEmi").mid(8, 2).toInt();
    dados.Total = TextoDoElemento(infNFe, "vNF");
    // The digest is read from the whole document because Signature sits beside infNFe, not inside
    // it.
    dados.DigestValue = TextoDoElemento(pAssinada, "DigestValue");
    const QByteArray dest = Elemento(infNFe, "dest");
    // The recipient kind is the first of CNPJ (1), CPF (2) or idEstrangeiro (3) found with text;
    // with no dest, the dados defaults stand.
    if (!dest.isEmpty()) {
        static const struct {
            const char* Tag;
            int Kind;
        } kDocumentos[] = {{"CNPJ", 1}, {"CPF", 2}, {"idEstrangeiro", 3}};
        for (const auto& documento : kDocumentos) {
            const QString valor = TextoDoElemento(dest, documento.Tag);
            if (!valor.isEmpty()) {
                dados.RecipientKind = documento.Kind;
                dados.Recipient = valor;
                break;
            }
        }
    }
    // The state and environment decide both the QR address and its version, and with it which
    // offline form follows.
    const QrCodeNfce::TQrCode enderecos = QrCodeNfce::Enderecos(uf, ambiente, pConfiguracao, TTabelaNfce::Padrao());
    QString parametro;
    if (enderecos.Versao == 3) {
        // Version 3 signs the text itself with the certificate and appends "|" and the signature
        // in base64, so no CSC is needed.
        const QString texto = QrCodeNfce::TextoV3Offline(key, ambiente, dados);
        const QByteArray assinatura = AssinarTexto(texto.toUtf8(), pCaminhoCertificado, pSenha);
        parametro = texto + QLatin1Char('|') + QString::fromLatin1(assinatura.toBase64());
    } else {
        // Version 2 needs both the CSC and its id, and the missing-CSC message is the same one
        // Montar uses.
        if (pConfiguracao.Csc.isEmpty() || pConfiguracao.IdCsc.isEmpty())
            throw EQuorError(QrCodeNfce::MensagemSemCsc(uf, ambiente));
        parametro = QrCodeNfce::ParametroV2Offline(key, ambiente, dados, pConfiguracao.IdCsc, pConfiguracao.Csc);
    }
    const QByteArray conteudo = (enderecos.UrlQrCode + QStringLiteral("?p=") + parametro).toUtf8();
    // The search for the closing tag starts at the opening one, and 8 is the length of "<qrCode>",
    // so only the text between the two tags is replaced.
    const qsizetype inicio = pAssinada.indexOf("<qrCode>");
    const qsizetype fim = pAssinada.indexOf("</qrCode>", inicio);
    if (inicio < 0 || fim < 0)
        throw EQuorError(QStringLiteral("A NFC-e assinada não tem o QR Code a completar"));
    QByteArray resultado = pAssinada;
    resultado.replace(inicio + 8, fim - inicio - 8, conteudo);
    return resultado;
}

}  // namespace NfeXml
