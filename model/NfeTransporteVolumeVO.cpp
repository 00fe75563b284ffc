#include "model/NfeTransporteVolumeVO.h"

TNfeTransporteVolumeVO::TNfeTransporteVolumeVO()
    : ListaNfeTransporteVolumeLacreVO(std::make_unique<TObjectList<TNfeTransporteVolumeLacreVO>>()) {}

QUOR_VO_CLASS(TNfeTransporteVolumeVO, "NfeTransporteVolumeVO")
    .Class(TEntity(), TTable("NFE_TRANSPORTE_VOLUME"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeTransporte, TColumn("ID_NFE_TRANSPORTE", "Id Nfe Transporte", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Quantidade, TColumn("QUANTIDADE", "Quantidade", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Especie, TColumn("ESPECIE", "Especie", 450, ldAll, false))
    VO_PROPERTY(Marca, TColumn("MARCA", "Marca", 450, ldAll, false))
    VO_PROPERTY(Numeracao, TColumn("NUMERACAO", "Numeracao", 450, ldAll, false))
    VO_PROPERTY(PesoLiquido, TColumn("PESO_LIQUIDO", "Peso Liquido", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(PesoBruto, TColumn("PESO_BRUTO", "Peso Bruto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
    VO_PROPERTY(ListaNfeTransporteVolumeLacreVO, TManyValuedAssociation("ID_NFE_TRANSPORTE_VOLUME", "ID"))
QUOR_VO_END
