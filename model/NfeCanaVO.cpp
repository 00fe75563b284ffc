#include "model/NfeCanaVO.h"

TNfeCanaVO::TNfeCanaVO()
    : ListaNfeCanaFornecimentoDiarioVO(std::make_unique<TObjectList<TNfeCanaFornecimentoDiarioVO>>()),
      ListaNfeCanaDeducoesSafraVO(std::make_unique<TObjectList<TNfeCanaDeducoesSafraVO>>()) {}

QUOR_VO_CLASS(TNfeCanaVO, "NfeCanaVO")
    .Class(TEntity(), TTable("NFE_CANA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Safra, TColumn("SAFRA", "Safra", 72, ldAll, false))
    VO_PROPERTY(MesAnoReferencia, TColumn("MES_ANO_REFERENCIA", "Mes Ano Referencia", 72, ldAll, false))
    VO_PROPERTY(ListaNfeCanaFornecimentoDiarioVO, TManyValuedAssociation("ID_NFE_CANA", "ID"))
    VO_PROPERTY(ListaNfeCanaDeducoesSafraVO, TManyValuedAssociation("ID_NFE_CANA", "ID"))
QUOR_VO_END
