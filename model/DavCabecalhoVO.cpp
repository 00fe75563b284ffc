/*
 * Maps TDavCabecalhoVO onto the DAV_CABECALHO table and registers it as "DavCabecalhoVO". Describe
 * declares one property per member, including the ListaDavDetalheVO association that ties the
 * header to its TDavDetalheVO lines. The constructor gives each new header an empty, owned detail
 * list, so lines can be added before any load.
 */
#include "model/DavCabecalhoVO.h"

// The list exists from construction, so code filling a new header can add detail lines without
// first creating the list.
TDavCabecalhoVO::TDavCabecalhoVO() : ListaDavDetalheVO(std::make_unique<TObjectList<TDavDetalheVO>>()) {}

QUOR_VO_CLASS(TDavCabecalhoVO, "DavCabecalhoVO");

void TDavCabecalhoVO::Describe(TVOClassBuilder<TDavCabecalhoVO>& vo) {
    vo.Class(TEntity(), TTable("DAV_CABECALHO"));
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    // IdEmpresa, IdPessoa, Situacao, TaxaAcrescimo, Acrescimo, Impresso and HashRegistro take
    // ldNone here, where the other columns take ldAll.
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldNone, false), CodeFormat());
    vo.Property(VO_MEMBER(IdPessoa), TColumn("ID_PESSOA", "Id Pessoa", 80, ldNone, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroDav), TColumn("NUMERO_DAV", "Numero Dav", 80, ldAll, false));
    vo.Property(VO_MEMBER(NumeroEcf), TColumn("NUMERO_ECF", "Numero Ecf", 32, ldAll, false));
    vo.Property(VO_MEMBER(Ccf), TColumn("CCF", "Ccf", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Coo), TColumn("COO", "Coo", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NomeDestinatario), TColumn("NOME_DESTINATARIO", "Nome Destinatario", 450, ldAll, false));
    vo.Property(VO_MEMBER(CpfCnpjDestinatario),
                TColumn("CPF_CNPJ_DESTINATARIO", "Cpf Cnpj Destinatario", 112, ldAll, false));
    // DataEmissao is a TDateTime, but HoraEmissao is mapped as a separate text column.
    vo.Property(VO_MEMBER(DataEmissao), TColumn("DATA_EMISSAO", "Data Emissao", 80, ldAll, false));
    vo.Property(VO_MEMBER(HoraEmissao), TColumn("HORA_EMISSAO", "Hora Emissao", 64, ldAll, false));
    vo.Property(VO_MEMBER(Situacao), TColumn("SITUACAO", "Situacao", 8, ldNone, false));
    vo.Property(VO_MEMBER(TaxaAcrescimo), TColumn("TAXA_ACRESCIMO", "Taxa Acrescimo", 168, ldNone, false),
                AmountFormat());
    vo.Property(VO_MEMBER(Acrescimo), TColumn("ACRESCIMO", "Acrescimo", 168, ldNone, false), AmountFormat());
    vo.Property(VO_MEMBER(TaxaDesconto), TColumn("TAXA_DESCONTO", "Taxa Desconto", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Desconto), TColumn("DESCONTO", "Desconto", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Subtotal), TColumn("SUBTOTAL", "Subtotal", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Impresso), TColumn("IMPRESSO", "Impresso", 8, ldNone, false));
    // HashRegistro is stored in the column named LOGSS, not in one named after the member.
    vo.Property(VO_MEMBER(HashRegistro), TColumn("LOGSS", "Logss", 256, ldNone, false));
    // Detail rows are matched by their ID_DAV_CABECALHO column against this header's ID;
    // TDavDetalheVO maps that same column as IdDavCabecalho.
    vo.Property(VO_MEMBER(ListaDavDetalheVO), TManyValuedAssociation("ID_DAV_CABECALHO", "ID"));
}
