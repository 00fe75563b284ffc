/*
 * Value object for a screen resolution: its size, three image strings, and an owned list of
 * component-position records.
 */
#pragma once

#include "model/NfcePosicaoComponentesVO.h"
#include "model/VO.h"

class TNfceResolucaoVO final : public TVO {
    QUOR_VO(TNfceResolucaoVO)

    TNfceResolucaoVO();

    int Id = 0;
    QString ResolucaoTela;
    int Largura = 0;
    int Altura = 0;
    QString ImagemTela;
    QString ImagemMenu;
    QString ImagemSubmenu;
    std::unique_ptr<TObjectList<TNfcePosicaoComponentesVO>> ListaNfcePosicaoComponentesVO;
};
