#include "model/NfeDetEspecificoMedicamentoVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoMedicamentoVO, "NfeDetEspecificoMedicamentoVO")
    .Class(TEntity(), TTable("NFE_DET_ESPECIFICO_MEDICAMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(PrecoMaximoConsumidor, TColumn("PRECO_MAXIMO_CONSUMIDOR", "Preco Maximo Consumidor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
