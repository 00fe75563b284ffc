#include "model/EmpresaEnderecoVO.h"

QUOR_VO_CLASS(TEmpresaEnderecoVO, "EmpresaEnderecoVO");

void TEmpresaEnderecoVO::Describe(TVOClassBuilder<TEmpresaEnderecoVO>& vo) {
    vo.Class(TEntity(), TTable("EMPRESA_ENDERECO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Logradouro), TColumn("LOGRADOURO", "Logradouro", 450, ldAll, false));
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 80, ldAll, false));
    vo.Property(VO_MEMBER(Complemento), TColumn("COMPLEMENTO", "Complemento", 450, ldAll, false));
    vo.Property(VO_MEMBER(Bairro), TColumn("BAIRRO", "Bairro", 450, ldAll, false));
    vo.Property(VO_MEMBER(Cidade), TColumn("CIDADE", "Cidade", 450, ldAll, false));
    // Cep and Fone are texts with their own formats, while MunicipioIbge is an integer formatted
    // like the ids.
    vo.Property(VO_MEMBER(Cep), TColumn("CEP", "Cep", 64, ldAll, false), CepFormat());
    vo.Property(VO_MEMBER(MunicipioIbge), TColumn("MUNICIPIO_IBGE", "Municipio Ibge", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Uf), TColumn("UF", "Uf", 16, ldAll, false));
    // Principal, Entrega, Cobranca and Correspondencia are text columns whose third TColumn
    // argument is 8, the same as other short flags in these mappings.
    vo.Property(VO_MEMBER(Principal), TColumn("PRINCIPAL", "Principal", 8, ldAll, false));
    vo.Property(VO_MEMBER(Entrega), TColumn("ENTREGA", "Entrega", 8, ldAll, false));
    vo.Property(VO_MEMBER(Cobranca), TColumn("COBRANCA", "Cobranca", 8, ldAll, false));
    vo.Property(VO_MEMBER(Correspondencia), TColumn("CORRESPONDENCIA", "Correspondencia", 8, ldAll, false));
    vo.Property(VO_MEMBER(Fone), TColumn("FONE", "Fone", 112, ldAll, false), PhoneFormat());
}
