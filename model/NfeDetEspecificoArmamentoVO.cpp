/*
 * Describes how TNfeDetEspecificoArmamentoVO maps to table NFE_DET_ESPECIFICO_ARMAMENTO. Each
 * member is tied to a column, with CodeFormat on the int members.
 */
#include "model/NfeDetEspecificoArmamentoVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoArmamentoVO, "NfeDetEspecificoArmamentoVO");

void TNfeDetEspecificoArmamentoVO::Describe(TVOClassBuilder<TNfeDetEspecificoArmamentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DET_ESPECIFICO_ARMAMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    // TipoArma is the only int apart from the two keys, so it alone joins them in using
    // CodeFormat. The serial numbers and the description are strings and take no format.
    vo.Property(VO_MEMBER(TipoArma), TColumn("TIPO_ARMA", "Tipo Arma", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroSerieArma), TColumn("NUMERO_SERIE_ARMA", "Numero Serie Arma", 120, ldAll, false));
    vo.Property(VO_MEMBER(NumeroSerieCano), TColumn("NUMERO_SERIE_CANO", "Numero Serie Cano", 120, ldAll, false));
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 450, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
