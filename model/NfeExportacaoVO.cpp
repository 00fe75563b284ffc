#include "model/NfeExportacaoVO.h"

QUOR_VO_CLASS(TNfeExportacaoVO, "NfeExportacaoVO")
    .Class(TEntity(), TTable("NFE_EXPORTACAO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Drawback, TColumn("DRAWBACK", "Drawback", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroRegistro, TColumn("NUMERO_REGISTRO", "Numero Registro", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ChaveAcesso, TColumn("CHAVE_ACESSO", "Chave Acesso", 352, ldAll, false))
    VO_PROPERTY(Quantidade, TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
QUOR_VO_END
