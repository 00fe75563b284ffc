/*
 * Maps TNfceConfiguracaoBalancaVO onto NFCE_CONFIGURACAO_BALANCA, with one Property call per
 * member in the order the header declares them. Every integer member carries CodeFormat, while the
 * three text members, Identificador, Porta and TipoConfiguracao, carry none. IdNfceConfiguracao is
 * the column that TNfceConfiguracaoVO matches against its own ID to load this object as its
 * NfceConfiguracaoBalancaVO.
 */
#include "model/NfceConfiguracaoBalancaVO.h"

QUOR_VO_CLASS(TNfceConfiguracaoBalancaVO, "NfceConfiguracaoBalancaVO");

void TNfceConfiguracaoBalancaVO::Describe(TVOClassBuilder<TNfceConfiguracaoBalancaVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_CONFIGURACAO_BALANCA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    // This class declares no association of its own; the link to the parent configuration exists
    // only through this plain column and the parent's reversed TAssociation.
    vo.Property(VO_MEMBER(IdNfceConfiguracao), TColumn("ID_NFCE_CONFIGURACAO", "Id Configuracao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Modelo), TColumn("MODELO", "Modelo", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Identificador), TColumn("IDENTIFICADOR", "Identificador", 80, ldAll, false));
    vo.Property(VO_MEMBER(HandShake), TColumn("HAND_SHAKE", "Hand Shake", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Parity), TColumn("PARITY", "Parity", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(StopBits), TColumn("STOP_BITS", "Stop Bits", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(DataBits), TColumn("DATA_BITS", "Data Bits", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(BaudRate), TColumn("BAUD_RATE", "Baud Rate", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Porta), TColumn("PORTA", "Porta", 32, ldAll, false));
    vo.Property(VO_MEMBER(Timeout), TColumn("TIMEOUT", "Timeout", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(TipoConfiguracao), TColumn("TIPO_CONFIGURACAO", "Tipo Configuracao", 160, ldAll, false));
}
