/*
 * Builds and maps one payment entry of an invoice. The constructor allocates the linked
 * payment-type object, so it is never null after construction. Describe maps the columns to
 * NFE_FORMA_PAGAMENTO and associates that object by its ID.
 */
#include "model/NfeFormaPagamentoVO.h"

TNfeFormaPagamentoVO::TNfeFormaPagamentoVO() : NfceTipoPagamentoVO(std::make_unique<TNfceTipoPagamentoVO>()) {}

QUOR_VO_CLASS(TNfeFormaPagamentoVO, "NfeFormaPagamentoVO");

void TNfeFormaPagamentoVO::Describe(TVOClassBuilder<TNfeFormaPagamentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_FORMA_PAGAMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // The caption reads Id Tipo Pagamento while the column is ID_NFCE_TIPO_PAGAMENTO, so captions
    // need not repeat column names.
    vo.Property(VO_MEMBER(IdNfceTipoPagamento),
                TColumn("ID_NFCE_TIPO_PAGAMENTO", "Id Tipo Pagamento", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Forma), TColumn("FORMA", "Forma", 16, ldAll, false));
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(CnpjOperadoraCartao),
                TColumn("CNPJ_OPERADORA_CARTAO", "Cnpj Operadora Cartao", 112, ldAll, false));
    vo.Property(VO_MEMBER(Bandeira), TColumn("BANDEIRA", "Bandeira", 16, ldAll, false));
    vo.Property(VO_MEMBER(NumeroAutorizacao), TColumn("NUMERO_AUTORIZACAO", "Numero Autorizacao", 160, ldAll, false));
    vo.Property(VO_MEMBER(Estorno), TColumn("ESTORNO", "Estorno", 8, ldAll, false));
    // Matches the payment type's ID against this row's ID_NFCE_TIPO_PAGAMENTO, the same key order
    // TNfeDetalheVO uses for its product link.
    vo.Property(VO_MEMBER(NfceTipoPagamentoVO), TAssociation("ID", "ID_NFCE_TIPO_PAGAMENTO"));
}
