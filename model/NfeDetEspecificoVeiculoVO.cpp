/*
 * Describes how TNfeDetEspecificoVeiculoVO maps to table NFE_DET_ESPECIFICO_VEICULO. Almost every
 * member is a string registered without a format. That includes values that read like numbers,
 * such as weights, engine power and years. Only the keys and Lotacao are ints with CodeFormat.
 */
#include "model/NfeDetEspecificoVeiculoVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoVeiculoVO, "NfeDetEspecificoVeiculoVO");

void TNfeDetEspecificoVeiculoVO::Describe(TVOClassBuilder<TNfeDetEspecificoVeiculoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DET_ESPECIFICO_VEICULO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(TipoOperacao), TColumn("TIPO_OPERACAO", "Tipo Operacao", 8, ldAll, false));
    vo.Property(VO_MEMBER(Chassi), TColumn("CHASSI", "Chassi", 136, ldAll, false));
    vo.Property(VO_MEMBER(Cor), TColumn("COR", "Cor", 32, ldAll, false));
    vo.Property(VO_MEMBER(DescricaoCor), TColumn("DESCRICAO_COR", "Descricao Cor", 320, ldAll, false));
    vo.Property(VO_MEMBER(PotenciaMotor), TColumn("POTENCIA_MOTOR", "Potencia Motor", 32, ldAll, false));
    vo.Property(VO_MEMBER(Cilindradas), TColumn("CILINDRADAS", "Cilindradas", 32, ldAll, false));
    // PesoLiquido, PesoBruto, CapacidadeMaximaTracao and DistanciaEixos are strings here. No
    // AmountFormat applies, and any arithmetic on them needs a conversion first.
    vo.Property(VO_MEMBER(PesoLiquido), TColumn("PESO_LIQUIDO", "Peso Liquido", 72, ldAll, false));
    vo.Property(VO_MEMBER(PesoBruto), TColumn("PESO_BRUTO", "Peso Bruto", 72, ldAll, false));
    vo.Property(VO_MEMBER(NumeroSerie), TColumn("NUMERO_SERIE", "Numero Serie", 72, ldAll, false));
    vo.Property(VO_MEMBER(TipoCombustivel), TColumn("TIPO_COMBUSTIVEL", "Tipo Combustivel", 16, ldAll, false));
    vo.Property(VO_MEMBER(NumeroMotor), TColumn("NUMERO_MOTOR", "Numero Motor", 168, ldAll, false));
    vo.Property(VO_MEMBER(CapacidadeMaximaTracao),
                TColumn("CAPACIDADE_MAXIMA_TRACAO", "Capacidade Maxima Tracao", 72, ldAll, false));
    vo.Property(VO_MEMBER(DistanciaEixos), TColumn("DISTANCIA_EIXOS", "Distancia Eixos", 32, ldAll, false));
    // AnoModelo and AnoFabricacao are also strings, each with 32 like PotenciaMotor and
    // Cilindradas.
    vo.Property(VO_MEMBER(AnoModelo), TColumn("ANO_MODELO", "Ano Modelo", 32, ldAll, false));
    vo.Property(VO_MEMBER(AnoFabricacao), TColumn("ANO_FABRICACAO", "Ano Fabricacao", 32, ldAll, false));
    vo.Property(VO_MEMBER(TipoPintura), TColumn("TIPO_PINTURA", "Tipo Pintura", 8, ldAll, false));
    vo.Property(VO_MEMBER(TipoVeiculo), TColumn("TIPO_VEICULO", "Tipo Veiculo", 16, ldAll, false));
    vo.Property(VO_MEMBER(EspecieVeiculo), TColumn("ESPECIE_VEICULO", "Especie Veiculo", 8, ldAll, false));
    vo.Property(VO_MEMBER(CondicaoVin), TColumn("CONDICAO_VIN", "Condicao Vin", 8, ldAll, false));
    vo.Property(VO_MEMBER(CondicaoVeiculo), TColumn("CONDICAO_VEICULO", "Condicao Veiculo", 8, ldAll, false));
    vo.Property(VO_MEMBER(CodigoMarcaModelo), TColumn("CODIGO_MARCA_MODELO", "Codigo Marca Modelo", 48, ldAll, false));
    vo.Property(VO_MEMBER(CodigoCor), TColumn("CODIGO_COR", "Codigo Cor", 16, ldAll, false));
    // Lotacao is the only int among the vehicle fields, which is why it alone of them gets
    // CodeFormat.
    vo.Property(VO_MEMBER(Lotacao), TColumn("LOTACAO", "Lotacao", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Restricao), TColumn("RESTRICAO", "Restricao", 8, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
