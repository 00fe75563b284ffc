# quor_add_library(<name> DIRS <dir>... LIBS <dep>...)
# A core library is every source file of its folders. New modules are picked up
# by globbing, so adding a VO or a controller never touches a CMakeLists.
function(quor_add_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB dir_sources CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${dir_sources})
    endforeach()
    add_library(${name} STATIC ${sources})
    # Layers point one way: a library sees its own folders and, through what it
    # links, the folders of the libraries below it, never one above. So the
    # source root is not an include path; each library gets a root of its own
    # that holds only links to its folders, and an include of a higher layer's
    # header fails to compile.
    set(include_root ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${include_root})
    foreach(dir IN LISTS ARG_DIRS)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${include_root}/${dir} SYMBOLIC)
    endforeach()
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    # Qt's headers dominate the compile time of our small modules.
    target_precompile_headers(${name} PRIVATE <QString> <QVariant> <memory> <string> <vector>)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
endfunction()

# quor_add_test(<name> LABEL <label> SOURCES <file>... LIBS <dep>... [RESOURCE_LOCK <lock>])
# One GoogleTest program, run by ctest as one test with the label. A program
# starts Qt and the sanitizer runtime once for all its cases, which keeps the
# suite fast; its output names the failing case.
function(quor_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quor_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_RESOURCE_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
endfunction()
