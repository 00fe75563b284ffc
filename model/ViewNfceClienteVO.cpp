/*
 * Describes TViewNfceClienteVO: the VIEW_NFCE_CLIENTE table, its key ID and twenty-two columns,
 * each field named "F" plus its column. The descriptor is built on the first call to
 * StaticClassInfo, under the qualified name "ViewNfceClienteVO.TViewNfceClienteVO".
 */
#include "model/ViewNfceClienteVO.h"

QUOR_VO_CLASS(TViewNfceClienteVO, "ViewNfceClienteVO");

void TViewNfceClienteVO::Describe(TVOClassBuilder<TViewNfceClienteVO>& vo) {
    vo.Class(TEntity(), TTable("VIEW_NFCE_CLIENTE"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 450, ldAll, false));
    vo.Property(VO_MEMBER(Cpf), TColumn("CPF", "Cpf", 88, ldAll, false), CpfFormat());
    vo.Property(VO_MEMBER(Email), TColumn("EMAIL", "Email", 450, ldAll, false));
    vo.Property(VO_MEMBER(Rg), TColumn("RG", "Rg", 160, ldAll, false));
    vo.Property(VO_MEMBER(OrgaoRg), TColumn("ORGAO_RG", "Orgao Rg", 160, ldAll, false));
    // DATA_EMISSAO_RG, DATA_CADASTRO and DESDE bind to TDateTime members, so the builder gives
    // them the DateTime kind, not String.
    vo.Property(VO_MEMBER(DataEmissaoRg), TColumn("DATA_EMISSAO_RG", "Data Emissao Rg", 80, ldAll, false));
    vo.Property(VO_MEMBER(Sexo), TColumn("SEXO", "Sexo", 8, ldAll, false));
    vo.Property(VO_MEMBER(DataCadastro), TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false));
    vo.Property(VO_MEMBER(IdPessoa), TColumn("ID_PESSOA", "Id Pessoa", 80, ldAll, false), CodeFormat());
    // The integer members bind as Integer properties, which is the kind the batched reads compare
    // with integer linking columns.
    vo.Property(VO_MEMBER(IdAtividadeForCli), TColumn("ID_ATIVIDADE_FOR_CLI", "Id Atividade For Cli", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdSituacaoForCli), TColumn("ID_SITUACAO_FOR_CLI", "Id Situacao For Cli", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Desde), TColumn("DESDE", "Desde", 80, ldAll, false));
    vo.Property(VO_MEMBER(Logradouro), TColumn("LOGRADOURO", "Logradouro", 450, ldAll, false));
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 80, ldAll, false));
    vo.Property(VO_MEMBER(Complemento), TColumn("COMPLEMENTO", "Complemento", 450, ldAll, false));
    vo.Property(VO_MEMBER(Bairro), TColumn("BAIRRO", "Bairro", 450, ldAll, false));
    vo.Property(VO_MEMBER(Cidade), TColumn("CIDADE", "Cidade", 450, ldAll, false));
    vo.Property(VO_MEMBER(Cep), TColumn("CEP", "Cep", 64, ldAll, false), CepFormat());
    vo.Property(VO_MEMBER(MunicipioIbge), TColumn("MUNICIPIO_IBGE", "Municipio Ibge", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Uf), TColumn("UF", "Uf", 16, ldAll, false));
    vo.Property(VO_MEMBER(Fone), TColumn("FONE", "Fone", 112, ldAll, false), PhoneFormat());
    vo.Property(VO_MEMBER(IdOperacaoFiscal), TColumn("ID_OPERACAO_FISCAL", "Id Operacao Fiscal", 80, ldAll, false),
                CodeFormat());
    // The JSON form lists the fields in an order other than the properties'. FID_OPERACAO_FISCAL
    // is declared last but comes second, right after FID, and FEMAIL comes before FCPF. All 23
    // fields are listed by their "F" + column names.
    vo.JsonOrder({
        "FID",
        "FID_OPERACAO_FISCAL",
        "FNOME",
        "FEMAIL",
        "FCPF",
        "FRG",
        "FORGAO_RG",
        "FDATA_EMISSAO_RG",
        "FSEXO",
        "FDATA_CADASTRO",
        "FID_PESSOA",
        "FID_ATIVIDADE_FOR_CLI",
        "FID_SITUACAO_FOR_CLI",
        "FDESDE",
        "FLOGRADOURO",
        "FNUMERO",
        "FCOMPLEMENTO",
        "FBAIRRO",
        "FCIDADE",
        "FCEP",
        "FMUNICIPIO_IBGE",
        "FUF",
        "FFONE",
    });
}
