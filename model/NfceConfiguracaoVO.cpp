/*
 * Builds and describes TNfceConfiguracaoVO, the NFCE_CONFIGURACAO record that ties together an
 * empresa, a caixa, a resolucao and two settings objects. The constructor allocates every
 * associated object up front, and Describe maps the scalar members to columns before declaring the
 * five associations. Three associations follow keys stored in this row (ID_EMPRESA, ID_NFCE_CAIXA,
 * ID_NFCE_RESOLUCAO). The balanca and leitor settings are instead found through their own
 * ID_NFCE_CONFIGURACAO pointing back at this ID.
 */
#include "model/NfceConfiguracaoVO.h"

// All five owned objects are allocated here, so a freshly built configuration holds no null
// association and nested fields can be set at once; their ids stay 0 until assigned.
TNfceConfiguracaoVO::TNfceConfiguracaoVO()
    : NfceResolucaoVO(std::make_unique<TNfceResolucaoVO>()), NfceCaixaVO(std::make_unique<TNfceCaixaVO>()),
      EmpresaVO(std::make_unique<TEmpresaVO>()),
      NfceConfiguracaoBalancaVO(std::make_unique<TNfceConfiguracaoBalancaVO>()),
      NfceConfiguracaoLeitorSerVO(std::make_unique<TNfceConfiguracaoLeitorSerVO>()) {}

QUOR_VO_CLASS(TNfceConfiguracaoVO, "NfceConfiguracaoVO");

void TNfceConfiguracaoVO::Describe(TVOClassBuilder<TNfceConfiguracaoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_CONFIGURACAO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdNfceCaixa), TColumn("ID_NFCE_CAIXA", "Id Nfce Caixa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdNfceResolucao), TColumn("ID_NFCE_RESOLUCAO", "Id Nfce Resolucao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(MensagemCupom), TColumn("MENSAGEM_CUPOM", "Mensagem Cupom", 450, ldAll, false));
    vo.Property(VO_MEMBER(TituloTelaCaixa), TColumn("TITULO_TELA_CAIXA", "Titulo Tela Caixa", 450, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoImagensProdutos),
                TColumn("CAMINHO_IMAGENS_PRODUTOS", "Caminho Imagens Produtos", 450, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoImagensMarketing),
                TColumn("CAMINHO_IMAGENS_MARKETING", "Caminho Imagens Marketing", 450, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoImagensLayout),
                TColumn("CAMINHO_IMAGENS_LAYOUT", "Caminho Imagens Layout", 450, ldAll, false));
    vo.Property(VO_MEMBER(CorJanelasInternas),
                TColumn("COR_JANELAS_INTERNAS", "Cor Janelas Internas", 160, ldAll, false));
    vo.Property(VO_MEMBER(MarketingAtivo), TColumn("MARKETING_ATIVO", "Marketing Ativo", 8, ldAll, false));
    vo.Property(VO_MEMBER(Cfop), TColumn("CFOP", "Cfop", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(DecimaisQuantidade), TColumn("DECIMAIS_QUANTIDADE", "Decimais Quantidade", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(DecimaisValor), TColumn("DECIMAIS_VALOR", "Decimais Valor", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(QuantidadeMaximaParcela),
                TColumn("QUANTIDADE_MAXIMA_PARCELA", "Quantidade Maxima Parcela", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(ImprimeParcela), TColumn("IMPRIME_PARCELA", "Imprime Parcela", 8, ldAll, false));
    // The first TAssociation argument names the column on the associated table and the second the
    // column here: NFCE_RESOLUCAO's ID matches this row's ID_NFCE_RESOLUCAO, whose scalar copy is
    // IdNfceResolucao.
    vo.Property(VO_MEMBER(NfceResolucaoVO), TAssociation("ID", "ID_NFCE_RESOLUCAO"));
    vo.Property(VO_MEMBER(NfceCaixaVO), TAssociation("ID", "ID_NFCE_CAIXA"));
    vo.Property(VO_MEMBER(EmpresaVO), TAssociation("ID", "ID_EMPRESA"));
    // Reversed pairing: the settings row's ID_NFCE_CONFIGURACAO matches this row's ID, so no
    // column of this row points at it and the key must be set on the child.
    vo.Property(VO_MEMBER(NfceConfiguracaoBalancaVO), TAssociation("ID_NFCE_CONFIGURACAO", "ID"));
    vo.Property(VO_MEMBER(NfceConfiguracaoLeitorSerVO), TAssociation("ID_NFCE_CONFIGURACAO", "ID"));
}
