#include "model/NfceOperadorVO.h"

QUOR_VO_CLASS(TNfceOperadorVO, "NfceOperadorVO")
    .Class(TEntity(), TTable("NFCE_OPERADOR"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Login, TColumn("LOGIN", "Login", 160, ldAll, false))
    VO_PROPERTY(Senha, TColumn("SENHA", "Senha", 160, ldAll, false))
    VO_PROPERTY(NivelAutorizacao, TColumn("NIVEL_AUTORIZACAO", "Nivel Autorizacao", 8, ldAll, false))
QUOR_VO_END
