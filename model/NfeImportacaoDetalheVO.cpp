/*
 * Maps one addition of an import declaration to NFE_IMPORTACAO_DETALHE. It is linked to its parent
 * declaration through ID_NFE_DECLARACAO_IMPORTACAO rather than to an invoice header or item.
 */
#include "model/NfeImportacaoDetalheVO.h"

QUOR_VO_CLASS(TNfeImportacaoDetalheVO, "NfeImportacaoDetalheVO");

void TNfeImportacaoDetalheVO::Describe(TVOClassBuilder<TNfeImportacaoDetalheVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_IMPORTACAO_DETALHE"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDeclaracaoImportacao),
                TColumn("ID_NFE_DECLARACAO_IMPORTACAO", "Id Nfe Declaracao Importacao", 80, ldAll, false),
                CodeFormat());
    // NumeroAdicao, NumeroSequencial and Drawback are ints with CodeFormat, and ValorDesconto is
    // the only amount column.
    vo.Property(VO_MEMBER(NumeroAdicao), TColumn("NUMERO_ADICAO", "Numero Adicao", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroSequencial), TColumn("NUMERO_SEQUENCIAL", "Numero Sequencial", 80, ldAll, false),
                CodeFormat());
    // CodigoFabricanteEstrangeiro is free text with no formatter.
    vo.Property(VO_MEMBER(CodigoFabricanteEstrangeiro),
                TColumn("CODIGO_FABRICANTE_ESTRANGEIRO", "Codigo Fabricante Estrangeiro", 450, ldAll, false));
    vo.Property(VO_MEMBER(ValorDesconto), TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(Drawback), TColumn("DRAWBACK", "Drawback", 80, ldAll, false), CodeFormat());
    // Persiste uses ldNone and true like its counterparts in the other VOs and is bound to
    // FPersiste.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
