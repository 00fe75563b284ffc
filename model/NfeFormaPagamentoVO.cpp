#include "model/NfeFormaPagamentoVO.h"

TNfeFormaPagamentoVO::TNfeFormaPagamentoVO()
    : NfceTipoPagamentoVO(std::make_unique<TNfceTipoPagamentoVO>()) {}

QUOR_VO_CLASS(TNfeFormaPagamentoVO, "NfeFormaPagamentoVO")
    .Class(TEntity(), TTable("NFE_FORMA_PAGAMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceTipoPagamento, TColumn("ID_NFCE_TIPO_PAGAMENTO", "Id Tipo Pagamento", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Forma, TColumn("FORMA", "Forma", 16, ldAll, false))
    VO_PROPERTY(Valor, TColumn("VALOR", "Valor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(CnpjOperadoraCartao, TColumn("CNPJ_OPERADORA_CARTAO", "Cnpj Operadora Cartao", 112, ldAll, false))
    VO_PROPERTY(Bandeira, TColumn("BANDEIRA", "Bandeira", 16, ldAll, false))
    VO_PROPERTY(NumeroAutorizacao, TColumn("NUMERO_AUTORIZACAO", "Numero Autorizacao", 160, ldAll, false))
    VO_PROPERTY(Estorno, TColumn("ESTORNO", "Estorno", 8, ldAll, false))
    VO_PROPERTY(NfceTipoPagamentoVO, TAssociation("ID", "ID_NFCE_TIPO_PAGAMENTO"))
QUOR_VO_END
