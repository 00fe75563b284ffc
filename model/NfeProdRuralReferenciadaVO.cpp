#include "model/NfeProdRuralReferenciadaVO.h"

QUOR_VO_CLASS(TNfeProdRuralReferenciadaVO, "NfeProdRuralReferenciadaVO")
    .Class(TEntity(), TTable("NFE_PROD_RURAL_REFERENCIADA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CodigoUf, TColumn("CODIGO_UF", "Codigo Uf", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(AnoMes, TColumn("ANO_MES", "Ano Mes", 32, ldAll, false))
    VO_PROPERTY(Cnpj, TColumn("CNPJ", "Cnpj", 112, ldAll, false), TFormatter("##.###.###/####-##;0;_", taLeftJustify))
    VO_PROPERTY(Cpf, TColumn("CPF", "Cpf", 88, ldAll, false), TFormatter("###.###.###-##;0;_", taLeftJustify))
    VO_PROPERTY(InscricaoEstadual, TColumn("INSCRICAO_ESTADUAL", "Inscricao Estadual", 112, ldAll, false))
    VO_PROPERTY(Modelo, TColumn("MODELO", "Modelo", 16, ldAll, false))
    VO_PROPERTY(Serie, TColumn("SERIE", "Serie", 24, ldAll, false))
    VO_PROPERTY(NumeroNf, TColumn("NUMERO_NF", "Numero Nf", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
