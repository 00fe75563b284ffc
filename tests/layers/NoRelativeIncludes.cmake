# Fails when a source file of the core libraries includes a file by a path
# that climbs out of the include roots ("../").
file(GLOB_RECURSE sources
    ${SOURCE_DIR}/util/*.h ${SOURCE_DIR}/util/*.cpp
    ${SOURCE_DIR}/model/*.h ${SOURCE_DIR}/model/*.cpp
    ${SOURCE_DIR}/persistence/*.h ${SOURCE_DIR}/persistence/*.cpp
    ${SOURCE_DIR}/fiscal/*.h ${SOURCE_DIR}/fiscal/*.cpp
    ${SOURCE_DIR}/controller/*.h ${SOURCE_DIR}/controller/*.cpp
    ${SOURCE_DIR}/session/*.h ${SOURCE_DIR}/session/*.cpp
    ${SOURCE_DIR}/sale/*.h ${SOURCE_DIR}/sale/*.cpp)
set(offending)
foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(line IN LISTS lines)
        list(APPEND offending "${source}: ${line}")
    endforeach()
endforeach()
if(offending)
    list(JOIN offending "\n" report)
    message(FATAL_ERROR "Includes that climb out of the include roots:\n${report}")
endif()
