/*
 * Settings row tied to one configuration by IdNfceConfiguracao: integer port parameters and an
 * interval, with the port, several short text options and a suffix held as QString.
 */
#pragma once

#include "model/VO.h"

class TNfceConfiguracaoLeitorSerVO final : public TVO {
    QUOR_VO(TNfceConfiguracaoLeitorSerVO)

    int Id = 0;
    int IdNfceConfiguracao = 0;
    QString Usa;
    QString Porta;
    int Baud = 0;
    int HandShake = 0;
    int Parity = 0;
    int StopBits = 0;
    int DataBits = 0;
    int Intervalo = 0;
    QString UsarFila;
    QString HardFlow;
    QString SoftFlow;
    QString Sufixo;
    QString ExcluirSufixo;
};
