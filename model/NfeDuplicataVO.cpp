#include "model/NfeDuplicataVO.h"

QUOR_VO_CLASS(TNfeDuplicataVO, "NfeDuplicataVO");

void TNfeDuplicataVO::Describe(TVOClassBuilder<TNfeDuplicataVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DUPLICATA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 450, ldAll, false));
    // DataVencimento is a TDateTime column declared with no formatter, unlike the numeric columns.
    vo.Property(VO_MEMBER(DataVencimento), TColumn("DATA_VENCIMENTO", "Data Vencimento", 80, ldAll, false));
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
