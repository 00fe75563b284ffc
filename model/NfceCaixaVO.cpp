/*
 * Registers TNfceCaixaVO under the name NfceCaixaVO (the C++ name without its leading T) and maps
 * its generated id, name and registration date onto NFCE_CAIXA.
 */
#include "model/NfceCaixaVO.h"

QUOR_VO_CLASS(TNfceCaixaVO, "NfceCaixaVO");

void TNfceCaixaVO::Describe(TVOClassBuilder<TNfceCaixaVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_CAIXA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 240, ldAll, false));
    vo.Property(VO_MEMBER(DataCadastro), TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false));
}
