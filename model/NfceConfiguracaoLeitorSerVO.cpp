/*
 * Maps TNfceConfiguracaoLeitorSerVO onto NFCE_CONFIGURACAO_LEITOR_SER, declaring each member in
 * header order. The numeric port settings and Intervalo get CodeFormat. Usa, UsarFila, HardFlow,
 * SoftFlow and ExcluirSufixo are text columns of size 8, the same size used for single-flag text
 * columns elsewhere such as MarketingAtivo and ImprimeParcela.
 */
#include "model/NfceConfiguracaoLeitorSerVO.h"

QUOR_VO_CLASS(TNfceConfiguracaoLeitorSerVO, "NfceConfiguracaoLeitorSerVO");

void TNfceConfiguracaoLeitorSerVO::Describe(TVOClassBuilder<TNfceConfiguracaoLeitorSerVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_CONFIGURACAO_LEITOR_SER"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    // The parent TNfceConfiguracaoVO finds this row by matching this column against its own ID, so
    // the value must equal the parent's Id for the association to load.
    vo.Property(VO_MEMBER(IdNfceConfiguracao), TColumn("ID_NFCE_CONFIGURACAO", "Id Configuracao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Usa), TColumn("USA", "Usa", 8, ldAll, false));
    vo.Property(VO_MEMBER(Porta), TColumn("PORTA", "Porta", 32, ldAll, false));
    vo.Property(VO_MEMBER(Baud), TColumn("BAUD", "Baud", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(HandShake), TColumn("HAND_SHAKE", "Hand Shake", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Parity), TColumn("PARITY", "Parity", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(StopBits), TColumn("STOP_BITS", "Stop Bits", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(DataBits), TColumn("DATA_BITS", "Data Bits", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Intervalo), TColumn("INTERVALO", "Intervalo", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(UsarFila), TColumn("USAR_FILA", "Usar Fila", 8, ldAll, false));
    vo.Property(VO_MEMBER(HardFlow), TColumn("HARD_FLOW", "Hard Flow", 8, ldAll, false));
    vo.Property(VO_MEMBER(SoftFlow), TColumn("SOFT_FLOW", "Soft Flow", 8, ldAll, false));
    vo.Property(VO_MEMBER(Sufixo), TColumn("SUFIXO", "Sufixo", 160, ldAll, false));
    vo.Property(VO_MEMBER(ExcluirSufixo), TColumn("EXCLUIR_SUFIXO", "Excluir Sufixo", 8, ldAll, false));
}
