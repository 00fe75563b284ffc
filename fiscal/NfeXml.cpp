#include "fiscal/NfeXml.h"

#include <QTimeZone>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>
#include <vector>

#include "fiscal/FormatoFiscal.h"
#include "fiscal/QrCodeNfce.h"
#include "fiscal/TabelaNfce.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/QuorORM.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace NfeXmlAux {

using FormatoFiscal::Digitos;

const QString kNamespaceNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The tax authority rejects a homologation NFC-e whose first item is named otherwise.
const QString kProdutoHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

QString Valor(long double pValor) {
    return FormatoFiscal::Xml(pValor, 2);
}

// The schema's texts have no leading or trailing blanks and no line breaks.
QString Texto(const QString& pTexto, int pMaximo) {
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

// "2026-12-15T19:30:00-03:00": local time with its UTC offset, as the schema asks.
QString DataHoraUtc(const QDateTime& pDataHora) {
    const QDateTime local = pDataHora.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutos = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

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
    void OpcionalValor(const QString& pNome, long double pValor) {
        if (pValor != 0)
            m_xml.writeTextElement(pNome, Valor(pValor));
    }
    QXmlStreamWriter& Xml() { return m_xml; }

private:
    QXmlStreamWriter m_xml;
};

struct TTotais {
    long double BaseIcms = 0, Icms = 0, IcmsDesonerado = 0, BaseIcmsSt = 0, IcmsSt = 0;
    long double Produtos = 0, Frete = 0, Seguro = 0, Desconto = 0, Outro = 0, Pis = 0, Cofins = 0, Tributos = 0;
    long double Nota() const { return Produtos - Desconto - IcmsDesonerado + IcmsSt + Frete + Seguro + Outro; }
};

void EscreverIcms(TEscritor& x, const TNfeDetalheImpostoIcmsVO& icms, TTotais& totais, int pItem) {
    const QString origem = QString::number(icms.OrigemMercadoria);
    const QString cst = icms.CstIcms.trimmed();
    const QString csosn = icms.Csosn.trimmed();
    x.Abrir(QStringLiteral("ICMS"));
    if (!csosn.isEmpty()) {
        // The simple national regime: the situations that carry no tax of their own on a consumer sale.
        static const QStringList kSemImposto = {QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("300"),
                                                QStringLiteral("400")};
        if (kSemImposto.contains(csosn))
            x.Abrir(QStringLiteral("ICMSSN102"));
        else if (csosn == QLatin1String("500"))
            x.Abrir(QStringLiteral("ICMSSN500"));
        else
            throw EQuorError(
                QStringLiteral("Item %1: CSOSN %2 não é emitido em NFC-e por este sistema").arg(pItem).arg(csosn));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CSOSN"), csosn);
    } else if (cst == QLatin1String("00")) {
        x.Abrir(QStringLiteral("ICMS00"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CST"), cst);
        x.Campo(QStringLiteral("modBC"), QString::number(icms.ModalidadeBcIcms));
        x.Campo(QStringLiteral("vBC"), Valor(icms.BaseCalculoIcms));
        x.Campo(QStringLiteral("pICMS"), FormatoFiscal::Xml(icms.AliquotaIcms, 4));
        x.Campo(QStringLiteral("vICMS"), Valor(icms.ValorIcms));
        totais.BaseIcms += icms.BaseCalculoIcms;
        totais.Icms += icms.ValorIcms;
    } else if (cst == QLatin1String("40") || cst == QLatin1String("41") || cst == QLatin1String("50")) {
        x.Abrir(QStringLiteral("ICMS40"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CST"), cst);
        if (icms.ValorIcmsDesonerado != 0) {
            x.Campo(QStringLiteral("vICMSDeson"), Valor(icms.ValorIcmsDesonerado));
            x.Campo(QStringLiteral("motDesICMS"), QString::number(icms.MotivoDesoneracaoIcms));
            totais.IcmsDesonerado += icms.ValorIcmsDesonerado;
        }
    } else if (cst == QLatin1String("60")) {
        // Tax already collected by substitution earlier in the chain: nothing of its own here.
        x.Abrir(QStringLiteral("ICMS60"));
        x.Campo(QStringLiteral("orig"), origem);
        x.Campo(QStringLiteral("CST"), cst);
    } else {
        throw EQuorError(
            QStringLiteral("Item %1: CST de ICMS \"%2\" não é emitido em NFC-e por este sistema").arg(pItem).arg(cst));
    }
    x.Fechar();
    x.Fechar();
}

// PIS and COFINS share their groups' shapes; pGrupo is "PIS" or "COFINS".
void EscreverContribuicao(TEscritor& x, const QString& pGrupo, const QString& pCst, long double pBase,
                          long double pAliquota, long double pValor, int pItem) {
    const int cst = pCst.toInt();
    x.Abrir(pGrupo);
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

QString Gtin(const QString& pGtin) {
    const QString gtin = pGtin.trimmed();
    return gtin.isEmpty() ? QStringLiteral("SEM GTIN") : gtin;
}

// The sale's own discount or expense spread over the items in proportion to
// their value, in cents, the last item taking what rounding leaves: the tax
// authority checks each total against the sum of the items.
std::vector<long double> Ratear(long double pValor, const std::vector<const TNfeDetalheVO*>& pItens) {
    std::vector<long double> partes(pItens.size(), 0);
    const long long total = qRound64(static_cast<double>(pValor) * 100);
    if (total == 0 || pItens.empty())
        return partes;
    std::vector<long long> brutos;
    long long base = 0;
    for (const TNfeDetalheVO* item : pItens) {
        const long double bruto = item->ValorBrutoProduto != 0 ? item->ValorBrutoProduto : item->ValorSubtotal;
        brutos.push_back(qRound64(static_cast<double>(bruto) * 100));
        base += brutos.back();
    }
    long long distribuido = 0;
    for (std::size_t i = 0; i + 1 < pItens.size() && base > 0; ++i) {
        const long long parte = total * brutos[i] / base;
        partes[i] = static_cast<long double>(parte) / 100;
        distribuido += parte;
    }
    partes.back() = static_cast<long double>(total - distribuido) / 100;
    return partes;
}

void EscreverItem(TEscritor& x, const TNfeDetalheVO& item, int pNumero, bool pHomologacao, long double pDescontoVenda,
                  long double pOutroVenda, TTotais& totais) {
    const long double desconto = item.ValorDesconto + pDescontoVenda;
    const long double outro = item.ValorOutrasDespesas + pOutroVenda;
    x.Abrir(QStringLiteral("det"));
    x.Xml().writeAttribute(QStringLiteral("nItem"), QString::number(pNumero));
    x.Abrir(QStringLiteral("prod"));
    x.Campo(QStringLiteral("cProd"), Texto(item.CodigoProduto, 60));
    x.Campo(QStringLiteral("cEAN"), Gtin(item.Gtin));
    x.Campo(QStringLiteral("xProd"), pHomologacao && pNumero == 1 ? kProdutoHomologacao : Texto(item.NomeProduto, 120));
    x.Campo(QStringLiteral("NCM"), Digitos(item.Ncm).isEmpty() ? QStringLiteral("00") : Digitos(item.Ncm));
    x.Campo(QStringLiteral("CFOP"), QString::number(item.Cfop > 0 ? item.Cfop : 5102));
    x.Campo(QStringLiteral("uCom"), Texto(item.UnidadeComercial, 6));
    x.Campo(QStringLiteral("qCom"), FormatoFiscal::Xml(item.QuantidadeComercial, 4));
    x.Campo(QStringLiteral("vUnCom"), FormatoFiscal::Xml(item.ValorUnitarioComercial, 10));
    const long double bruto = item.ValorBrutoProduto != 0 ? item.ValorBrutoProduto : item.ValorSubtotal;
    x.Campo(QStringLiteral("vProd"), Valor(bruto));
    // The taxable unit is the commercial one unless the item says otherwise.
    const bool temTributavel = !item.UnidadeTributavel.trimmed().isEmpty() && item.QuantidadeTributavel != 0;
    x.Campo(QStringLiteral("cEANTrib"),
            Gtin(item.GtinUnidadeTributavel.trimmed().isEmpty() ? item.Gtin : item.GtinUnidadeTributavel));
    x.Campo(QStringLiteral("uTrib"), Texto(temTributavel ? item.UnidadeTributavel : item.UnidadeComercial, 6));
    x.Campo(QStringLiteral("qTrib"),
            FormatoFiscal::Xml(temTributavel ? item.QuantidadeTributavel : item.QuantidadeComercial, 4));
    x.Campo(QStringLiteral("vUnTrib"),
            FormatoFiscal::Xml(temTributavel ? item.ValorUnitarioTributavel : item.ValorUnitarioComercial, 10));
    x.OpcionalValor(QStringLiteral("vFrete"), item.ValorFrete);
    x.OpcionalValor(QStringLiteral("vSeg"), item.ValorSeguro);
    x.OpcionalValor(QStringLiteral("vDesc"), desconto);
    x.OpcionalValor(QStringLiteral("vOutro"), outro);
    x.Campo(QStringLiteral("indTot"), QStringLiteral("1"));
    x.Fechar();
    totais.Produtos += bruto;
    totais.Frete += item.ValorFrete;
    totais.Seguro += item.ValorSeguro;
    totais.Desconto += desconto;
    totais.Outro += outro;
    totais.Tributos += item.ValorTotalTributos;

    x.Abrir(QStringLiteral("imposto"));
    x.OpcionalValor(QStringLiteral("vTotTrib"), item.ValorTotalTributos);
    const TNfeDetalheImpostoIcmsVO semIcms;
    EscreverIcms(x, item.NfeDetalheImpostoIcmsVO ? *item.NfeDetalheImpostoIcmsVO : semIcms, totais, pNumero);
    if (const auto* pis = item.NfeDetalheImpostoPisVO.get(); pis && !pis->CstPis.trimmed().isEmpty()) {
        EscreverContribuicao(x, QStringLiteral("PIS"), pis->CstPis.trimmed(), pis->ValorBaseCalculoPis,
                             pis->AliquotaPisPercentual, pis->ValorPis, pNumero);
        totais.Pis += pis->ValorPis;
    }
    if (const auto* cofins = item.NfeDetalheImpostoCofinsVO.get(); cofins && !cofins->CstCofins.trimmed().isEmpty()) {
        EscreverContribuicao(x, QStringLiteral("COFINS"), cofins->CstCofins.trimmed(), cofins->BaseCalculoCofins,
                             cofins->AliquotaCofinsPercentual, cofins->ValorCofins, pNumero);
        totais.Cofins += cofins->ValorCofins;
    }
    x.Fechar();
    x.Fechar();
}

// The software's technical party, for the states that ask for it. A party
// set in part is a settings error, named here rather than by the schema.
void EscreverRespTec(TEscritor& x, const TConfiguracaoDanfe& c, const QString& pUf) {
    const QString cnpj = Digitos(c.RespTecCnpj);
    const QString fone = Digitos(c.RespTecFone);
    const QString contato = Texto(c.RespTecContato, 60);
    const QString email = c.RespTecEmail.trimmed();
    if (cnpj.isEmpty() && fone.isEmpty() && contato.isEmpty() && email.isEmpty())
        return;
    if (!c.RespTecUfs.isEmpty() && !c.RespTecUfs.contains(pUf))
        return;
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

// A missing ICMS record is an item without CST: name it instead of writing an invalid group.
void ExigirCstIcms(const TNfeDetalheVO& item, int pNumero) {
    const auto* icms = item.NfeDetalheImpostoIcmsVO.get();
    if (!icms || (icms->CstIcms.trimmed().isEmpty() && icms->Csosn.trimmed().isEmpty()))
        throw EQuorError(QStringLiteral("Item %1 (%2): sem CST nem CSOSN de ICMS").arg(pNumero).arg(item.NomeProduto));
}

}  // namespace NfeXmlAux

namespace NfeXml {

using namespace NfeXmlAux;

int DigitoChave(const QString& pChave43) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = pChave43.size() - 1; i >= 0; --i) {
        soma += pChave43[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QByteArray Montar(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao) {
    const std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(pIdVenda), false);
    if (!venda)
        throw EQuorError(QStringLiteral("Venda %1 não encontrada para a NFC-e").arg(pIdVenda));
    const QString chave = Digitos(venda->ChaveAcesso.trimmed() + venda->DigitoChaveAcesso.trimmed());
    if (chave.size() != 44 || DigitoChave(chave.left(43)) != chave.right(1).toInt())
        throw EQuorError(QStringLiteral("Venda %1: a chave de acesso \"%2\" não tem 44 dígitos com o dígito "
                                        "verificador certo")
                             .arg(pIdVenda)
                             .arg(chave));

    const int idEmpresa =
        venda->IdEmpresa > 0 ? venda->IdEmpresa : TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    const std::unique_ptr<TEmpresaVO> empresa =
        TQuorORM::ConsultarUmObjeto<TEmpresaVO>(QStringLiteral("ID = %1").arg(idEmpresa), false);
    if (!empresa)
        throw EQuorError(QStringLiteral("Venda %1: sem empresa emitente").arg(pIdVenda));
    const QString filtroEmpresa = QStringLiteral("ID_EMPRESA = %1").arg(idEmpresa);
    std::unique_ptr<TEmpresaEnderecoVO> endereco =
        TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(filtroEmpresa + QStringLiteral(" AND PRINCIPAL = 'S'"), false);
    if (!endereco)
        endereco = TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(filtroEmpresa, false);
    if (!endereco)
        endereco = std::make_unique<TEmpresaEnderecoVO>();

    const int ambiente = venda->Ambiente == 1 ? 1 : 2;
    const int uf = chave.left(2).toInt();
    const int municipio = venda->CodigoMunicipio > 0    ? venda->CodigoMunicipio
                          : endereco->MunicipioIbge > 0 ? endereco->MunicipioIbge
                                                        : empresa->CodigoIbgeCidade;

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
    x.Campo(QStringLiteral("cNF"), chave.mid(35, 8));
    x.Campo(QStringLiteral("natOp"),
            venda->NaturezaOperacao.trimmed().isEmpty() ? QStringLiteral("VENDA") : Texto(venda->NaturezaOperacao, 60));
    x.Campo(QStringLiteral("mod"), QStringLiteral("65"));
    x.Campo(QStringLiteral("serie"), SemZerosEsquerda(venda->Serie));
    x.Campo(QStringLiteral("nNF"), SemZerosEsquerda(venda->Numero));
    const QDateTime emissao =
        venda->DataHoraEmissao != 0 ? QDateTimeFromDateTime(venda->DataHoraEmissao) : QDateTime::currentDateTime();
    x.Campo(QStringLiteral("dhEmi"), DataHoraUtc(emissao));
    x.Campo(QStringLiteral("tpNF"), QStringLiteral("1"));
    x.Campo(QStringLiteral("idDest"), QStringLiteral("1"));
    x.Campo(QStringLiteral("cMunFG"), QString::number(municipio));
    x.Campo(QStringLiteral("tpImp"), QStringLiteral("4"));
    x.Campo(QStringLiteral("tpEmis"), chave.mid(34, 1));
    x.Campo(QStringLiteral("cDV"), chave.right(1));
    x.Campo(QStringLiteral("tpAmb"), QString::number(ambiente));
    x.Campo(QStringLiteral("finNFe"), QString::number(venda->FinalidadeEmissao > 0 ? venda->FinalidadeEmissao : 1));
    x.Campo(QStringLiteral("indFinal"), QStringLiteral("1"));
    x.Campo(QStringLiteral("indPres"),
            venda->ConsumidorPresenca.trimmed().isEmpty() ? QStringLiteral("1") : venda->ConsumidorPresenca.trimmed());
    x.Campo(QStringLiteral("procEmi"), QStringLiteral("0"));
    x.Campo(QStringLiteral("verProc"), venda->VersaoProcessoEmissao.trimmed().isEmpty()
                                           ? QStringLiteral("QuorPDV 1.0")
                                           : Texto(venda->VersaoProcessoEmissao, 20));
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
    x.Campo(QStringLiteral("CRT"), empresa->Crt.trimmed().isEmpty() ? QStringLiteral("3") : empresa->Crt.trimmed());
    x.Fechar();

    if (const TNfeDestinatarioVO* destinatario = venda->NfeDestinatarioVO.get();
        destinatario && !Digitos(destinatario->CpfCnpj).isEmpty()) {
        const QString documento = Digitos(destinatario->CpfCnpj);
        x.Abrir(QStringLiteral("dest"));
        x.Campo(documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento);
        x.Opcional(QStringLiteral("xNome"), Texto(destinatario->Nome, 60));
        x.Campo(QStringLiteral("indIEDest"), QStringLiteral("9"));
        x.Fechar();
    }

    const QString filtroVenda = QStringLiteral("ID_NFE_CABECALHO = %1").arg(pIdVenda);
    const auto itens = TQuorORM::ConsultarLista<TNfeDetalheVO>(filtroVenda, QStringLiteral("-1"), false);
    std::vector<const TNfeDetalheVO*> ordenados;
    for (const TNfeDetalheVO* item : *itens)
        ordenados.push_back(item);
    std::stable_sort(ordenados.begin(), ordenados.end(), [](const TNfeDetalheVO* a, const TNfeDetalheVO* b) {
        return a->NumeroItem != b->NumeroItem ? a->NumeroItem < b->NumeroItem : a->Id < b->Id;
    });
    if (ordenados.empty())
        throw EQuorError(QStringLiteral("Venda %1: sem itens").arg(pIdVenda));
    const std::vector<long double> descontos = Ratear(venda->ValorDesconto, ordenados);
    const std::vector<long double> outros = Ratear(venda->ValorDespesasAcessorias, ordenados);
    TTotais totais;
    int numero = 0;
    for (const TNfeDetalheVO* item : ordenados) {
        ExigirCstIcms(*item, ++numero);
        EscreverItem(x, *item, numero, ambiente == 2, descontos[numero - 1], outros[numero - 1], totais);
    }

    x.Abrir(QStringLiteral("total"));
    x.Abrir(QStringLiteral("ICMSTot"));
    const std::pair<const char*, long double> campos[] = {{"vBC", totais.BaseIcms},
                                                          {"vICMS", totais.Icms},
                                                          {"vICMSDeson", totais.IcmsDesonerado},
                                                          {"vFCP", 0},
                                                          {"vBCST", totais.BaseIcmsSt},
                                                          {"vST", totais.IcmsSt},
                                                          {"vFCPST", 0},
                                                          {"vFCPSTRet", 0},
                                                          {"vProd", totais.Produtos},
                                                          {"vFrete", totais.Frete},
                                                          {"vSeg", totais.Seguro},
                                                          {"vDesc", totais.Desconto},
                                                          {"vII", 0},
                                                          {"vIPI", 0},
                                                          {"vIPIDevol", 0},
                                                          {"vPIS", totais.Pis},
                                                          {"vCOFINS", totais.Cofins},
                                                          {"vOutro", totais.Outro},
                                                          {"vNF", totais.Nota()}};
    for (const auto& [nome, valor] : campos)
        x.Campo(QLatin1String(nome), Valor(valor));
    x.OpcionalValor(QStringLiteral("vTotTrib"), totais.Tributos);
    x.Fechar();
    x.Fechar();

    x.Abrir(QStringLiteral("transp"));
    x.Campo(QStringLiteral("modFrete"), QStringLiteral("9"));
    x.Fechar();

    x.Abrir(QStringLiteral("pag"));
    const auto pagamentos = TQuorORM::ConsultarLista<TNfeFormaPagamentoVO>(filtroVenda, QStringLiteral("-1"), false);
    long double pago = 0;
    for (const TNfeFormaPagamentoVO* pagamento : *pagamentos) {
        // A reversed payment was given back: it paid nothing.
        if (pagamento->Estorno == QLatin1String("S"))
            continue;
        // The payment's form holds the type's code too: it answers when the type's row is missing.
        const TNfceTipoPagamentoVO* tipo = pagamento->NfceTipoPagamentoVO.get();
        QString codigo = tipo ? Digitos(tipo->Codigo) : QString();
        if (codigo.isEmpty())
            codigo = Digitos(pagamento->Forma).left(2);
        x.Abrir(QStringLiteral("detPag"));
        x.Campo(QStringLiteral("tPag"),
                codigo.isEmpty() ? QStringLiteral("99") : codigo.rightJustified(2, QLatin1Char('0')));
        if (codigo.isEmpty() || codigo == QLatin1String("99")) {
            const QString descricao = Texto(tipo ? tipo->Descricao : QString(), 60);
            x.Campo(QStringLiteral("xPag"), descricao.size() >= 2 ? descricao : QStringLiteral("Outros"));
        }
        x.Campo(QStringLiteral("vPag"), Valor(pagamento->Valor));
        x.Fechar();
        pago += pagamento->Valor;
    }
    if (pago == 0) {
        // A sale paid with nothing still has its one payment group: without payment.
        x.Abrir(QStringLiteral("detPag"));
        x.Campo(QStringLiteral("tPag"), QStringLiteral("90"));
        x.Campo(QStringLiteral("vPag"), Valor(0));
        x.Fechar();
    }
    const long double troco = std::max(0.0L, pago - totais.Nota());
    x.Campo(QStringLiteral("vTroco"), Valor(troco));
    x.Fechar();
    EscreverRespTec(x, pConfiguracao, endereco->Uf.trimmed().toUpper());
    x.Fechar();  // infNFe

    const QrCodeNfce::TQrCode qr = QrCodeNfce::Montar(chave, uf, ambiente, pConfiguracao, TTabelaNfce::Padrao());
    x.Abrir(QStringLiteral("infNFeSupl"));
    x.Campo(QStringLiteral("qrCode"), qr.Conteudo);
    x.Campo(QStringLiteral("urlChave"), qr.UrlConsulta);
    x.Fechar();
    x.Fechar();  // NFe
    x.Xml().writeEndDocument();
    return saida;
}

}  // namespace NfeXml
