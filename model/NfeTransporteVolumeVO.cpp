/*
 * Maps a transport volume to NFE_TRANSPORTE_VOLUME with Quantidade, Especie, Marca, Numeracao, two
 * weights and a child list of lacres. No JsonOrder is given, so the JSON fields follow the
 * Property order.
 */
#include "model/NfeTransporteVolumeVO.h"

// The lacre list exists from construction, so code reading a new volume finds an empty list rather
// than null.
TNfeTransporteVolumeVO::TNfeTransporteVolumeVO()
    : ListaNfeTransporteVolumeLacreVO(std::make_unique<TObjectList<TNfeTransporteVolumeLacreVO>>()) {}

QUOR_VO_CLASS(TNfeTransporteVolumeVO, "NfeTransporteVolumeVO");

void TNfeTransporteVolumeVO::Describe(TVOClassBuilder<TNfeTransporteVolumeVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_TRANSPORTE_VOLUME"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeTransporte), TColumn("ID_NFE_TRANSPORTE", "Id Nfe Transporte", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Quantidade), TColumn("QUANTIDADE", "Quantidade", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Especie), TColumn("ESPECIE", "Especie", 450, ldAll, false));
    vo.Property(VO_MEMBER(Marca), TColumn("MARCA", "Marca", 450, ldAll, false));
    vo.Property(VO_MEMBER(Numeracao), TColumn("NUMERACAO", "Numeracao", 450, ldAll, false));
    vo.Property(VO_MEMBER(PesoLiquido), TColumn("PESO_LIQUIDO", "Peso Liquido", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PesoBruto), TColumn("PESO_BRUTO", "Peso Bruto", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
    // The list's field name is FListaNfeTransporteVolumeLacreVO; the lacre class maps
    // ID_NFE_TRANSPORTE_VOLUME back to this row's key.
    vo.Property(VO_MEMBER(ListaNfeTransporteVolumeLacreVO), TManyValuedAssociation("ID_NFE_TRANSPORTE_VOLUME", "ID"));
}
