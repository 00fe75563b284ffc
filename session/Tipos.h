/*
 * Till states and yes/no flags, each one byte wide.
 */
#pragma once

#include <cstdint>

enum TStatusCaixa : std::uint8_t {
    scAberto,
    scVendaEmAndamento,
    scFechado,
    scImportandoOrcamento,
    scRecuperandoVenda,
};

enum TSimNao : std::uint8_t { snNao, snSim };
