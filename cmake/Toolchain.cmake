# Compiler launcher, sanitizers and floating-point rules shared by every target.

find_program(CCACHE_PROGRAM ccache)
if (CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_C_COMPILER_LAUNCHER}")
endif()

# Results of the DSP must not depend on the machine: no fused multiply-adds where the code gives an order.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Every test executable carries the whole library with its debug information: keep it compressed.
add_compile_options($<$<CONFIG:Debug>:-gz>)
add_link_options($<$<CONFIG:Debug>:-gz>)

if (TIZZO_SANITIZE)
    string(REPLACE "," ";" _tizzo_sanitizers "${TIZZO_SANITIZE}")
    foreach(s IN LISTS _tizzo_sanitizers)
        add_compile_options(-fsanitize=${s})
        add_link_options(-fsanitize=${s})
    endforeach()
    add_compile_options(-fno-omit-frame-pointer)
    if ("undefined" IN_LIST _tizzo_sanitizers)
        add_compile_options(-fno-sanitize-recover=undefined -fno-sanitize=vptr)
        add_link_options(-fno-sanitize-recover=undefined)
    endif()
endif()
