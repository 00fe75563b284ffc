#include "model/NfceConfiguracaoBalancaVO.h"

QUOR_VO_CLASS(TNfceConfiguracaoBalancaVO, "NfceConfiguracaoBalancaVO")
    .Class(TEntity(), TTable("NFCE_CONFIGURACAO_BALANCA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceConfiguracao, TColumn("ID_NFCE_CONFIGURACAO", "Id Configuracao", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Modelo, TColumn("MODELO", "Modelo", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Identificador, TColumn("IDENTIFICADOR", "Identificador", 80, ldAll, false))
    VO_PROPERTY(HandShake, TColumn("HAND_SHAKE", "Hand Shake", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Parity, TColumn("PARITY", "Parity", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(StopBits, TColumn("STOP_BITS", "Stop Bits", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DataBits, TColumn("DATA_BITS", "Data Bits", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(BaudRate, TColumn("BAUD_RATE", "Baud Rate", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Porta, TColumn("PORTA", "Porta", 32, ldAll, false))
    VO_PROPERTY(Timeout, TColumn("TIMEOUT", "Timeout", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(TipoConfiguracao, TColumn("TIPO_CONFIGURACAO", "Tipo Configuracao", 160, ldAll, false))
QUOR_VO_END
