/*
 * Sets up TNfeCanaVO. The constructor allocates both child lists empty, and Describe maps NFE_CANA
 * and links each list to child rows whose ID_NFE_CANA equals this row's ID.
 */
#include "model/NfeCanaVO.h"

TNfeCanaVO::TNfeCanaVO()
    : ListaNfeCanaFornecimentoDiarioVO(std::make_unique<TObjectList<TNfeCanaFornecimentoDiarioVO>>()),
      ListaNfeCanaDeducoesSafraVO(std::make_unique<TObjectList<TNfeCanaDeducoesSafraVO>>()) {}

QUOR_VO_CLASS(TNfeCanaVO, "NfeCanaVO");

void TNfeCanaVO::Describe(TVOClassBuilder<TNfeCanaVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CANA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // Safra and MesAnoReferencia are short text columns, so their format is not checked by this
    // mapping.
    vo.Property(VO_MEMBER(Safra), TColumn("SAFRA", "Safra", 72, ldAll, false));
    vo.Property(VO_MEMBER(MesAnoReferencia), TColumn("MES_ANO_REFERENCIA", "Mes Ano Referencia", 72, ldAll, false));
    vo.Property(VO_MEMBER(ListaNfeCanaFornecimentoDiarioVO), TManyValuedAssociation("ID_NFE_CANA", "ID"));
    vo.Property(VO_MEMBER(ListaNfeCanaDeducoesSafraVO), TManyValuedAssociation("ID_NFE_CANA", "ID"));
}
