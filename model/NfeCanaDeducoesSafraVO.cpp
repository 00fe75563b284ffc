/*
 * Maps NFE_CANA_DEDUCOES_SAFRA rows. Each row hangs off an NFE_CANA row through ID_NFE_CANA, the
 * key TNfeCanaVO uses for its deduction list.
 */
#include "model/NfeCanaDeducoesSafraVO.h"

QUOR_VO_CLASS(TNfeCanaDeducoesSafraVO, "NfeCanaDeducoesSafraVO");

void TNfeCanaDeducoesSafraVO::Describe(TVOClassBuilder<TNfeCanaDeducoesSafraVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CANA_DEDUCOES_SAFRA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCana), TColumn("ID_NFE_CANA", "Id Nfe Cana", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Decricao), TColumn("DECRICAO", "Decricao", 450, ldAll, false));
    // The deduction, supply, total-deduction and net-supply amounts are separate stored columns,
    // and none of them is computed from the others here.
    vo.Property(VO_MEMBER(ValorDeducao), TColumn("VALOR_DEDUCAO", "Valor Deducao", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorFornecimento), TColumn("VALOR_FORNECIMENTO", "Valor Fornecimento", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorTotalDeducao), TColumn("VALOR_TOTAL_DEDUCAO", "Valor Total Deducao", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorLiquidoFornecimento),
                TColumn("VALOR_LIQUIDO_FORNECIMENTO", "Valor Liquido Fornecimento", 168, ldAll, false), AmountFormat());
}
