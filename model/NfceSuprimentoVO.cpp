/*
 * Maps TNfceSuprimentoVO onto NFCE_SUPRIMENTO with the same layout as NFCE_SANGRIA. Only the table
 * and the DATA_SUPRIMENTO date column differ.
 */
#include "model/NfceSuprimentoVO.h"

QUOR_VO_CLASS(TNfceSuprimentoVO, "NfceSuprimentoVO");

void TNfceSuprimentoVO::Describe(TVOClassBuilder<TNfceSuprimentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_SUPRIMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    // Holds a movement row's id; nothing in this mapping checks that such a row exists.
    vo.Property(VO_MEMBER(IdNfceMovimento), TColumn("ID_NFCE_MOVIMENTO", "Id Nfce Movimento", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(DataSuprimento), TColumn("DATA_SUPRIMENTO", "Data Suprimento", 80, ldAll, false));
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Observacao), TColumn("OBSERVACAO", "Observacao", 450, ldAll, false));
}
