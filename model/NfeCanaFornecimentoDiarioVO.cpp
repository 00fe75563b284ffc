/*
 * Maps NFE_CANA_FORNECIMENTO_DIARIO rows. Each row is linked to an NFE_CANA row by ID_NFE_CANA,
 * the key TNfeCanaVO uses for its daily list.
 */
#include "model/NfeCanaFornecimentoDiarioVO.h"

QUOR_VO_CLASS(TNfeCanaFornecimentoDiarioVO, "NfeCanaFornecimentoDiarioVO");

void TNfeCanaFornecimentoDiarioVO::Describe(TVOClassBuilder<TNfeCanaFornecimentoDiarioVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CANA_FORNECIMENTO_DIARIO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCana), TColumn("ID_NFE_CANA", "Id Nfe Cana", 80, ldAll, false), CodeFormat());
    // Dia is short text, not a date, and no range is checked here.
    vo.Property(VO_MEMBER(Dia), TColumn("DIA", "Dia", 16, ldAll, false));
    vo.Property(VO_MEMBER(Quantidade), TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), AmountFormat());
    // The monthly, previous and overall totals are stored columns, and nothing here sums the daily
    // Quantidade into them.
    vo.Property(VO_MEMBER(QuantidadeTotalMes),
                TColumn("QUANTIDADE_TOTAL_MES", "Quantidade Total Mes", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(QuantidadeTotalAnterior),
                TColumn("QUANTIDADE_TOTAL_ANTERIOR", "Quantidade Total Anterior", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(QuantidadeTotalGeral),
                TColumn("QUANTIDADE_TOTAL_GERAL", "Quantidade Total Geral", 168, ldAll, false), AmountFormat());
}
