/*
 * Integer line settings (handshake, parity, stop and data bits, baud rate, timeout) plus text
 * identifier, port and configuration type, tied to a configuration by IdNfceConfiguracao.
 */
#pragma once

#include "model/VO.h"

class TNfceConfiguracaoBalancaVO final : public TVO {
    QUOR_VO(TNfceConfiguracaoBalancaVO)

    int Id = 0;
    int IdNfceConfiguracao = 0;
    int Modelo = 0;
    QString Identificador;
    int HandShake = 0;
    int Parity = 0;
    int StopBits = 0;
    int DataBits = 0;
    int BaudRate = 0;
    QString Porta;
    int Timeout = 0;
    QString TipoConfiguracao;
};
