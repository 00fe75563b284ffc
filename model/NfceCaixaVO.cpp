#include "model/NfceCaixaVO.h"

QUOR_VO_CLASS(TNfceCaixaVO, "NfceCaixaVO")
    .Class(TEntity(), TTable("NFCE_CAIXA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Nome, TColumn("NOME", "Nome", 240, ldAll, false))
    VO_PROPERTY(DataCadastro, TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false))
QUOR_VO_END
