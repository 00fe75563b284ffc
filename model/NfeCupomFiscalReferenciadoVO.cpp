#include "model/NfeCupomFiscalReferenciadoVO.h"

QUOR_VO_CLASS(TNfeCupomFiscalReferenciadoVO, "NfeCupomFiscalReferenciadoVO")
    .Class(TEntity(), TTable("NFE_CUPOM_FISCAL_REFERENCIADO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ModeloDocumentoFiscal, TColumn("MODELO_DOCUMENTO_FISCAL", "Modelo Documento Fiscal", 16, ldAll, false))
    VO_PROPERTY(NumeroOrdemEcf, TColumn("NUMERO_ORDEM_ECF", "Numero Ordem Ecf", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Coo, TColumn("COO", "Coo", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DataEmissaoCupom, TColumn("DATA_EMISSAO_CUPOM", "Data Emissao Cupom", 80, ldAll, false))
    VO_PROPERTY(NumeroCaixa, TColumn("NUMERO_CAIXA", "Numero Caixa", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroSerieEcf, TColumn("NUMERO_SERIE_ECF", "Numero Serie Ecf", 168, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
