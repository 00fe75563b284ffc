/*
 * Describes how TNfeDetalheImpostoIiVO maps to table NFE_DETALHE_IMPOSTO_II. Apart from the keys
 * and Persiste, every column is a long double amount registered with AmountFormat.
 */
#include "model/NfeDetalheImpostoIiVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoIiVO, "NfeDetalheImpostoIiVO");

void TNfeDetalheImpostoIiVO::Describe(TVOClassBuilder<TNfeDetalheImpostoIiVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_II"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(ValorBcIi), TColumn("VALOR_BC_II", "Valor Bc Ii", 168, ldAll, false), AmountFormat());
    // ValorDespesasAduaneiras and ValorImpostoImportacao share the same 168 and AmountFormat as
    // ValorBcIi and ValorIof.
    vo.Property(VO_MEMBER(ValorDespesasAduaneiras),
                TColumn("VALOR_DESPESAS_ADUANEIRAS", "Valor Despesas Aduaneiras", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorImpostoImportacao),
                TColumn("VALOR_IMPOSTO_IMPORTACAO", "Valor Imposto Importacao", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIof), TColumn("VALOR_IOF", "Valor Iof", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
