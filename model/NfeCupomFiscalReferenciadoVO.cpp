/*
 * Describes how TNfeCupomFiscalReferenciadoVO maps to table NFE_CUPOM_FISCAL_REFERENCIADO. Each
 * int member, including the key and IdNfeCabecalho, is registered with CodeFormat. String members
 * take no format.
 */
#include "model/NfeCupomFiscalReferenciadoVO.h"

QUOR_VO_CLASS(TNfeCupomFiscalReferenciadoVO, "NfeCupomFiscalReferenciadoVO");

void TNfeCupomFiscalReferenciadoVO::Describe(TVOClassBuilder<TNfeCupomFiscalReferenciadoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CUPOM_FISCAL_REFERENCIADO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // ModeloDocumentoFiscal is a string, so unlike NumeroOrdemEcf, Coo and NumeroCaixa it gets no
    // CodeFormat.
    vo.Property(VO_MEMBER(ModeloDocumentoFiscal),
                TColumn("MODELO_DOCUMENTO_FISCAL", "Modelo Documento Fiscal", 16, ldAll, false));
    vo.Property(VO_MEMBER(NumeroOrdemEcf), TColumn("NUMERO_ORDEM_ECF", "Numero Ordem Ecf", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Coo), TColumn("COO", "Coo", 80, ldAll, false), CodeFormat());
    // DataEmissaoCupom is a TDateTime, yet no format argument is passed. Its display relies on
    // whatever the builder does by default.
    vo.Property(VO_MEMBER(DataEmissaoCupom), TColumn("DATA_EMISSAO_CUPOM", "Data Emissao Cupom", 80, ldAll, false));
    vo.Property(VO_MEMBER(NumeroCaixa), TColumn("NUMERO_CAIXA", "Numero Caixa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroSerieEcf), TColumn("NUMERO_SERIE_ECF", "Numero Serie Ecf", 168, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
