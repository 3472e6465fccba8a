# Compiler settings shared by every target of the project.

add_library(orrel_options INTERFACE)
target_compile_options(orrel_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Wcast-qual)
if(ORREL_WERROR)
    target_compile_options(orrel_options INTERFACE -Werror)
endif()

if(ORREL_SANITIZE)
    set(_orrel_sanitize_flags -fsanitize=${ORREL_SANITIZE} -fno-omit-frame-pointer
        -fno-sanitize-recover=all)
    target_compile_options(orrel_options INTERFACE ${_orrel_sanitize_flags})
    target_link_options(orrel_options INTERFACE ${_orrel_sanitize_flags})
endif()

# orrel_library(name SHARED|STATIC|INTERFACE sources...) declares a layer library whose
# headers are included from the repository root ("host/base/KvError.h").
function(orrel_library name kind)
    add_library(${name} ${kind} ${ARGN})
    if(kind STREQUAL "INTERFACE")
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE orrel_options)
    else()
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC orrel_options)
    endif()
endfunction()
