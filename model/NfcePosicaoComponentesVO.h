/*
 * Placement of one named component for a resolucao: four integer geometry values, a font size and
 * its text.
 */
#pragma once

#include "model/VO.h"

class TNfcePosicaoComponentesVO final : public TVO {
    QUOR_VO(TNfcePosicaoComponentesVO)

    int Id = 0;
    int IdNfceResolucao = 0;
    QString Nome;
    int Altura = 0;
    int Largura = 0;
    int Topo = 0;
    int Esquerda = 0;
    int TamanhoFonte = 0;
    QString Texto;
};
