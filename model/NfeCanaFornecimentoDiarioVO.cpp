#include "model/NfeCanaFornecimentoDiarioVO.h"

QUOR_VO_CLASS(TNfeCanaFornecimentoDiarioVO, "NfeCanaFornecimentoDiarioVO")
    .Class(TEntity(), TTable("NFE_CANA_FORNECIMENTO_DIARIO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCana, TColumn("ID_NFE_CANA", "Id Nfe Cana", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Dia, TColumn("DIA", "Dia", 16, ldAll, false))
    VO_PROPERTY(Quantidade, TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(QuantidadeTotalMes, TColumn("QUANTIDADE_TOTAL_MES", "Quantidade Total Mes", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(QuantidadeTotalAnterior, TColumn("QUANTIDADE_TOTAL_ANTERIOR", "Quantidade Total Anterior", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(QuantidadeTotalGeral, TColumn("QUANTIDADE_TOTAL_GERAL", "Quantidade Total Geral", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
QUOR_VO_END
