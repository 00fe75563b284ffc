#include "model/NfeDetEspecificoArmamentoVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoArmamentoVO, "NfeDetEspecificoArmamentoVO")
    .Class(TEntity(), TTable("NFE_DET_ESPECIFICO_ARMAMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(TipoArma, TColumn("TIPO_ARMA", "Tipo Arma", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroSerieArma, TColumn("NUMERO_SERIE_ARMA", "Numero Serie Arma", 120, ldAll, false))
    VO_PROPERTY(NumeroSerieCano, TColumn("NUMERO_SERIE_CANO", "Numero Serie Cano", 120, ldAll, false))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 450, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
