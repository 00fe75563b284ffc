#include "model/NfeCanaDeducoesSafraVO.h"

QUOR_VO_CLASS(TNfeCanaDeducoesSafraVO, "NfeCanaDeducoesSafraVO")
    .Class(TEntity(), TTable("NFE_CANA_DEDUCOES_SAFRA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCana, TColumn("ID_NFE_CANA", "Id Nfe Cana", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Decricao, TColumn("DECRICAO", "Decricao", 450, ldAll, false))
    VO_PROPERTY(ValorDeducao, TColumn("VALOR_DEDUCAO", "Valor Deducao", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorFornecimento, TColumn("VALOR_FORNECIMENTO", "Valor Fornecimento", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorTotalDeducao, TColumn("VALOR_TOTAL_DEDUCAO", "Valor Total Deducao", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorLiquidoFornecimento, TColumn("VALOR_LIQUIDO_FORNECIMENTO", "Valor Liquido Fornecimento", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
QUOR_VO_END
