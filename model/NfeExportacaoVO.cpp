/*
 * Maps an export record of an invoice item to NFE_EXPORTACAO, linked through ID_NFE_DETALHE to
 * TNfeDetalheVO, which lists it as a many-valued association.
 */
#include "model/NfeExportacaoVO.h"

QUOR_VO_CLASS(TNfeExportacaoVO, "NfeExportacaoVO");

void TNfeExportacaoVO::Describe(TVOClassBuilder<TNfeExportacaoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_EXPORTACAO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    // Drawback and NumeroRegistro are ints and take CodeFormat; this mapping has no Persiste
    // column.
    vo.Property(VO_MEMBER(Drawback), TColumn("DRAWBACK", "Drawback", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroRegistro), TColumn("NUMERO_REGISTRO", "Numero Registro", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ChaveAcesso), TColumn("CHAVE_ACESSO", "Chave Acesso", 352, ldAll, false));
    vo.Property(VO_MEMBER(Quantidade), TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), AmountFormat());
}
