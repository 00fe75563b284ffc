#pragma once

// One small NFC-e that keeps every content rule of the authority: the
// fields of its access key and header are those of a TSale, the rest is fixed
// text. The rules' tests break it one rule at a time; the local authority's
// tests sign it and send it.

#include <QString>

#include "fiscal/AccessKey.h"

namespace NfceDeTeste {

// The fields the access key is made of and those the header rules read; the
// rest of the document is the fixed text of Document().
struct TSale {
    QString Uf = QStringLiteral("35");
    QString RandomCode = QStringLiteral("48213579");
    QString Model = QStringLiteral("65");
    QString Series = QStringLiteral("1");
    QString Number = QStringLiteral("1234");
    QString NumberInKey;  // when the key names another number than nNF
    QString IssuedAt = QStringLiteral("2026-12-16T08:30:00-03:00");
    QString EmissionType = QStringLiteral("1");
    QString CheckDigit;  // when the key and cDV carry a forced digit
    QString Environment = QStringLiteral("2");
    QString Issuer = QStringLiteral("11222333000181");
    QString Regime = QStringLiteral("3");
};

inline QString Key(const TSale& s) {
    const QString number = s.NumberInKey.isEmpty() ? s.Number : s.NumberInKey;
    const QString key43 = s.Uf + s.IssuedAt.mid(2, 2) + s.IssuedAt.mid(5, 2) + s.Issuer + s.Model +
                          s.Series.rightJustified(3, QLatin1Char('0')) + number.rightJustified(9, QLatin1Char('0')) +
                          s.EmissionType + s.RandomCode;
    return key43 + (s.CheckDigit.isEmpty() ? QString::number(AccessKey::CheckDigit(key43)) : s.CheckDigit);
}

// A sale in São Paulo, homologation, regular regime: a can of soda with a
// discount at full ICMS (CST 00) and bread by weight whose ICMS was collected
// upstream (CST 60) with an expense, paid 20.00 by integrated credit card and
// 10.00 cash, 4.51 of change.
//   item 1: 3 × 4.59 = 13.77, discount 0.77, base 13.00, ICMS 18% = 2.34
//   item 2: 0.75 kg × 15.99 = 11.99 (11.9925), other expense 0.50
//   total: 25.76 − 0.77 + 0.50 = 25.49
inline QString Document(const TSale& s) {
    const QString key = Key(s);
    return QStringLiteral(
               R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe%1">)"
               R"(<ide><cUF>%2</cUF><cNF>%3</cNF><natOp>VENDA</natOp><mod>%4</mod><serie>%5</serie><nNF>%6</nNF>)"
               R"(<dhEmi>%7</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp>)"
               R"(<tpEmis>%8</tpEmis><cDV>%9</cDV><tpAmb>%10</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>)"
               R"(<indPres>1</indPres><procEmi>0</procEmi><verProc>QuorPDV 1.0</verProc></ide>)"
               R"(<emit><CNPJ>%11</CNPJ><xNome>MERCADO QUOR LTDA</xNome><enderEmit><xLgr>RUA AUGUSTA</xLgr>)"
               R"(<nro>100</nro><xBairro>CONSOLACAO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>)"
               R"(<CEP>01305000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>111222333444</IE>)"
               R"(<CRT>%12</CRT></emit>)"
               R"(<dest><CPF>52998224725</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>)"
               R"(<indIEDest>9</indIEDest></dest>)"
               R"(<det nItem="1"><prod><cProd>101</cProd><cEAN>7891000315507</cEAN>)"
               R"(<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd><NCM>22021000</NCM>)"
               R"(<CFOP>5102</CFOP><uCom>UN</uCom><qCom>3.0000</qCom><vUnCom>4.5900000000</vUnCom><vProd>13.77</vProd>)"
               R"(<cEANTrib>7891000315507</cEANTrib><uTrib>UN</uTrib><qTrib>3.0000</qTrib>)"
               R"(<vUnTrib>4.5900000000</vUnTrib><vDesc>0.77</vDesc><indTot>1</indTot></prod>)"
               R"(<imposto><vTotTrib>3.10</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>)"
               R"(<vBC>13.00</vBC><pICMS>18.0000</pICMS><vICMS>2.34</vICMS></ICMS00></ICMS>)"
               R"(<PIS><PISAliq><CST>01</CST><vBC>13.00</vBC><pPIS>1.6500</pPIS><vPIS>0.21</vPIS></PISAliq></PIS>)"
               R"(<COFINS><COFINSAliq><CST>01</CST><vBC>13.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>0.99</vCOFINS>)"
               R"(</COFINSAliq></COFINS></imposto></det>)"
               R"(<det nItem="2"><prod><cProd>202</cProd><cEAN>SEM GTIN</cEAN><xProd>PAO FRANCES KG</xProd>)"
               R"(<NCM>19052090</NCM><CFOP>5405</CFOP><uCom>KG</uCom><qCom>0.7500</qCom><vUnCom>15.9900000000</vUnCom>)"
               R"(<vProd>11.99</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>KG</uTrib><qTrib>0.7500</qTrib>)"
               R"(<vUnTrib>15.9900000000</vUnTrib><vOutro>0.50</vOutro><indTot>1</indTot></prod>)"
               R"(<imposto><vTotTrib>1.50</vTotTrib><ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>)"
               R"(<PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></COFINS>)"
               R"(</imposto></det>)"
               R"(<total><ICMSTot><vBC>13.00</vBC><vICMS>2.34</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>)"
               R"(<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>)"
               R"(<vProd>25.76</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.77</vDesc><vII>0.00</vII>)"
               R"(<vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.21</vPIS><vCOFINS>0.99</vCOFINS>)"
               R"(<vOutro>0.50</vOutro><vNF>25.49</vNF><vTotTrib>4.60</vTotTrib></ICMSTot></total>)"
               R"(<transp><modFrete>9</modFrete></transp>)"
               R"(<pag><detPag><tPag>03</tPag><vPag>20.00</vPag><card><tpIntegra>1</tpIntegra>)"
               R"(<CNPJ>01234567000195</CNPJ><tBand>01</tBand><cAut>A1B2C3</cAut></card></detPag>)"
               R"(<detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><vTroco>4.51</vTroco></pag>)"
               R"(</infNFe><infNFeSupl><qrCode>https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=%1|2|2|1|)"
               R"(0123456789ABCDEF0123456789ABCDEF01234567</qrCode>)"
               R"(<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl></NFe>)")
        .arg(key, s.Uf, s.RandomCode, s.Model, s.Series, s.Number, s.IssuedAt, s.EmissionType, key.right(1))
        .arg(s.Environment, s.Issuer, s.Regime);
}

}  // namespace NfceDeTeste
