#include "model/NfcePosicaoComponentesVO.h"

QUOR_VO_CLASS(TNfcePosicaoComponentesVO, "NfcePosicaoComponentesVO")
    .Class(TEntity(), TTable("NFCE_POSICAO_COMPONENTES"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceResolucao, TColumn("ID_NFCE_RESOLUCAO", "Id Resolucao", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Nome, TColumn("NOME", "Nome", 450, ldAll, false))
    VO_PROPERTY(Altura, TColumn("ALTURA", "Altura", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Largura, TColumn("LARGURA", "Largura", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Topo, TColumn("TOPO", "Topo", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Esquerda, TColumn("ESQUERDA", "Esquerda", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(TamanhoFonte, TColumn("TAMANHO_FONTE", "Tamanho Fonte", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Texto, TColumn("TEXTO", "Texto", 450, ldAll, false))
QUOR_VO_END
