/*
 * Describes how TNfeDetEspecificoMedicamentoVO maps to table NFE_DET_ESPECIFICO_MEDICAMENTO. The
 * keys take CodeFormat and the single price takes AmountFormat.
 */
#include "model/NfeDetEspecificoMedicamentoVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoMedicamentoVO, "NfeDetEspecificoMedicamentoVO");

void TNfeDetEspecificoMedicamentoVO::Describe(TVOClassBuilder<TNfeDetEspecificoMedicamentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DET_ESPECIFICO_MEDICAMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    // PrecoMaximoConsumidor is the only data column besides Persiste, and it is a long double,
    // hence AmountFormat.
    vo.Property(VO_MEMBER(PrecoMaximoConsumidor),
                TColumn("PRECO_MAXIMO_CONSUMIDOR", "Preco Maximo Consumidor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
