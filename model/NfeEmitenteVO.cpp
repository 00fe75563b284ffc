/*
 * Maps the issuer record of an invoice to NFE_EMITENTE, linked to its header through
 * ID_NFE_CABECALHO. Address, registration and contact columns are text with no formatter, except
 * Cep and Telefone, which get CepFormat and PhoneFormat. The integer codes get CodeFormat.
 */
#include "model/NfeEmitenteVO.h"

QUOR_VO_CLASS(TNfeEmitenteVO, "NfeEmitenteVO");

// Unlike most VOs here, this description has no Persiste column.
void TNfeEmitenteVO::Describe(TVOClassBuilder<TNfeEmitenteVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_EMITENTE"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // CpfCnpj is a single text column with no mask, unlike the separate Cnpj and Cpf columns of
    // TNfeProdRuralReferenciadaVO, which each get their own formatter.
    vo.Property(VO_MEMBER(CpfCnpj), TColumn("CPF_CNPJ", "Cpf Cnpj", 112, ldAll, false));
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 450, ldAll, false));
    vo.Property(VO_MEMBER(Fantasia), TColumn("FANTASIA", "Fantasia", 450, ldAll, false));
    vo.Property(VO_MEMBER(Logradouro), TColumn("LOGRADOURO", "Logradouro", 450, ldAll, false));
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 450, ldAll, false));
    vo.Property(VO_MEMBER(Complemento), TColumn("COMPLEMENTO", "Complemento", 450, ldAll, false));
    vo.Property(VO_MEMBER(Bairro), TColumn("BAIRRO", "Bairro", 450, ldAll, false));
    vo.Property(VO_MEMBER(CodigoMunicipio), TColumn("CODIGO_MUNICIPIO", "Codigo Municipio", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(NomeMunicipio), TColumn("NOME_MUNICIPIO", "Nome Municipio", 450, ldAll, false));
    vo.Property(VO_MEMBER(Uf), TColumn("UF", "Uf", 16, ldAll, false));
    // Cep and Telefone are the only columns in this class with the dedicated CepFormat and
    // PhoneFormat formatters.
    vo.Property(VO_MEMBER(Cep), TColumn("CEP", "Cep", 64, ldAll, false), CepFormat());
    vo.Property(VO_MEMBER(CodigoPais), TColumn("CODIGO_PAIS", "Codigo Pais", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NomePais), TColumn("NOME_PAIS", "Nome Pais", 450, ldAll, false));
    vo.Property(VO_MEMBER(Telefone), TColumn("TELEFONE", "Telefone", 112, ldAll, false), PhoneFormat());
    vo.Property(VO_MEMBER(InscricaoEstadual), TColumn("INSCRICAO_ESTADUAL", "Inscricao Estadual", 112, ldAll, false));
    vo.Property(VO_MEMBER(InscricaoEstadualSt),
                TColumn("INSCRICAO_ESTADUAL_ST", "Inscricao Estadual St", 112, ldAll, false));
    vo.Property(VO_MEMBER(InscricaoMunicipal),
                TColumn("INSCRICAO_MUNICIPAL", "Inscricao Municipal", 120, ldAll, false));
    vo.Property(VO_MEMBER(Cnae), TColumn("CNAE", "Cnae", 56, ldAll, false));
    vo.Property(VO_MEMBER(Crt), TColumn("CRT", "Crt", 8, ldAll, false));
    vo.Property(VO_MEMBER(Email), TColumn("EMAIL", "Email", 450, ldAll, false));
    // Suframa is held as an int, so it uses CodeFormat like CodigoMunicipio and CodigoPais.
    vo.Property(VO_MEMBER(Suframa), TColumn("SUFRAMA", "Suframa", 80, ldAll, false), CodeFormat());
}
