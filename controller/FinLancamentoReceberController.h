#pragma once

#include <QString>

#include "model/FinLancamentoReceberVO.h"

// The receivables, each stored with its instalments.
class TFinLancamentoReceberController {
public:
    TFinLancamentoReceberController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // Stores the receivable and then each of its instalments, linked to the new
    // receivable, in one transaction; the stored receivable reaches the dataset.
    static void Insere(TFinLancamentoReceberVO* pObjeto);
};
