/*
 * Maps a referenced invoice to NFE_NF_REFERENCIADA, using the chained QUOR_VO_CLASS form ended by
 * QUOR_VO_END.
 */
#include "model/NfeNfReferenciadaVO.h"

// Integer columns take a centered 000000 TFormatter. Cnpj takes a left-justified mask formatter
// written inline rather than the CnpjFormat used by TNfeProdRuralReferenciadaVO. AnoMes, Modelo
// and Serie stay plain text.
QUOR_VO_CLASS(TNfeNfReferenciadaVO, "NfeNfReferenciadaVO")
    .Class(TEntity(), TTable("NFE_NF_REFERENCIADA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CodigoUf, TColumn("CODIGO_UF", "Codigo Uf", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(AnoMes, TColumn("ANO_MES", "Ano Mes", 32, ldAll, false))
    VO_PROPERTY(Cnpj, TColumn("CNPJ", "Cnpj", 112, ldAll, false), TFormatter("##.###.###/####-##;0;_", taLeftJustify))
    VO_PROPERTY(Modelo, TColumn("MODELO", "Modelo", 16, ldAll, false))
    VO_PROPERTY(Serie, TColumn("SERIE", "Serie", 24, ldAll, false))
    VO_PROPERTY(NumeroNf, TColumn("NUMERO_NF", "Numero Nf", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
