/*
 * Builds and describes TNfceResolucaoVO, mapping a resolution's name, width, height and three
 * image columns to NFCE_RESOLUCAO. It also declares the list of component positions whose
 * ID_NFCE_RESOLUCAO points at this row's ID.
 */
#include "model/NfceResolucaoVO.h"

// The list is allocated empty here so a new resolucao can receive component positions without a
// null check.
TNfceResolucaoVO::TNfceResolucaoVO()
    : ListaNfcePosicaoComponentesVO(std::make_unique<TObjectList<TNfcePosicaoComponentesVO>>()) {}

QUOR_VO_CLASS(TNfceResolucaoVO, "NfceResolucaoVO");

void TNfceResolucaoVO::Describe(TVOClassBuilder<TNfceResolucaoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_RESOLUCAO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(ResolucaoTela), TColumn("RESOLUCAO_TELA", "Resolucao Tela", 160, ldAll, false));
    vo.Property(VO_MEMBER(Largura), TColumn("LARGURA", "Largura", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Altura), TColumn("ALTURA", "Altura", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(ImagemTela), TColumn("IMAGEM_TELA", "Imagem Tela", 400, ldAll, false));
    vo.Property(VO_MEMBER(ImagemMenu), TColumn("IMAGEM_MENU", "Imagem Menu", 400, ldAll, false));
    vo.Property(VO_MEMBER(ImagemSubmenu), TColumn("IMAGEM_SUBMENU", "Imagem Submenu", 400, ldAll, false));
    vo.Property(VO_MEMBER(ListaNfcePosicaoComponentesVO), TManyValuedAssociation("ID_NFCE_RESOLUCAO", "ID"));
}
