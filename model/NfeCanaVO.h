/*
 * Record for an NFE_CANA row, linked to a header by IdNfeCabecalho and owning two child lists that
 * its constructor allocates.
 */
#pragma once

#include "model/NfeCanaDeducoesSafraVO.h"
#include "model/NfeCanaFornecimentoDiarioVO.h"
#include "model/VO.h"

class TNfeCanaVO final : public TVO {
    QUOR_VO(TNfeCanaVO)

    TNfeCanaVO();

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString Safra;
    QString MesAnoReferencia;
    std::unique_ptr<TObjectList<TNfeCanaFornecimentoDiarioVO>> ListaNfeCanaFornecimentoDiarioVO;
    std::unique_ptr<TObjectList<TNfeCanaDeducoesSafraVO>> ListaNfeCanaDeducoesSafraVO;
};
