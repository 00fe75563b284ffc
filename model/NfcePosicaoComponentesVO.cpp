/*
 * Maps TNfcePosicaoComponentesVO to NFCE_POSICAO_COMPONENTES: a named component's height, width,
 * top, left, font size and text. Every member carries CodeFormat except Nome and Texto. Each row
 * belongs to one resolucao through ID_NFCE_RESOLUCAO.
 */
#include "model/NfcePosicaoComponentesVO.h"

QUOR_VO_CLASS(TNfcePosicaoComponentesVO, "NfcePosicaoComponentesVO");

void TNfcePosicaoComponentesVO::Describe(TVOClassBuilder<TNfcePosicaoComponentesVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_POSICAO_COMPONENTES"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    // TNfceResolucaoVO fills its list with these rows by matching this column against its own ID.
    vo.Property(VO_MEMBER(IdNfceResolucao), TColumn("ID_NFCE_RESOLUCAO", "Id Resolucao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 450, ldAll, false));
    vo.Property(VO_MEMBER(Altura), TColumn("ALTURA", "Altura", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Largura), TColumn("LARGURA", "Largura", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Topo), TColumn("TOPO", "Topo", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Esquerda), TColumn("ESQUERDA", "Esquerda", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(TamanhoFonte), TColumn("TAMANHO_FONTE", "Tamanho Fonte", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Texto), TColumn("TEXTO", "Texto", 450, ldAll, false));
}
