/*
 * Maps TNfceSangriaVO onto table NFCE_SANGRIA. Each member gets its column, caption and display
 * format. IdNfceMovimento ties each row to a movement row by its id.
 */
#include "model/NfceSangriaVO.h"

QUOR_VO_CLASS(TNfceSangriaVO, "NfceSangriaVO");

void TNfceSangriaVO::Describe(TVOClassBuilder<TNfceSangriaVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_SANGRIA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfceMovimento), TColumn("ID_NFCE_MOVIMENTO", "Id Nfce Movimento", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(DataSangria), TColumn("DATA_SANGRIA", "Data Sangria", 80, ldAll, false));
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Observacao), TColumn("OBSERVACAO", "Observacao", 450, ldAll, false));
}
