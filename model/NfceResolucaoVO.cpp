#include "model/NfceResolucaoVO.h"

TNfceResolucaoVO::TNfceResolucaoVO()
    : ListaNfcePosicaoComponentesVO(std::make_unique<TObjectList<TNfcePosicaoComponentesVO>>()) {}

QUOR_VO_CLASS(TNfceResolucaoVO, "NfceResolucaoVO")
    .Class(TEntity(), TTable("NFCE_RESOLUCAO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(ResolucaoTela, TColumn("RESOLUCAO_TELA", "Resolucao Tela", 160, ldAll, false))
    VO_PROPERTY(Largura, TColumn("LARGURA", "Largura", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Altura, TColumn("ALTURA", "Altura", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ImagemTela, TColumn("IMAGEM_TELA", "Imagem Tela", 400, ldAll, false))
    VO_PROPERTY(ImagemMenu, TColumn("IMAGEM_MENU", "Imagem Menu", 400, ldAll, false))
    VO_PROPERTY(ImagemSubmenu, TColumn("IMAGEM_SUBMENU", "Imagem Submenu", 400, ldAll, false))
    VO_PROPERTY(ListaNfcePosicaoComponentesVO, TManyValuedAssociation("ID_NFCE_RESOLUCAO", "ID"))
QUOR_VO_END
