# Checks that the folders of src/ include one another in one direction only:
#   platform <- Comum <- tsql <- db <- widgets <- framework <- subsystem folders <- shell
# and that valtrix-db (tools) stays on the libraries below the program. Every include of a folder
# above the including one is printed as file:line and the check fails.
#   cmake -DSRC=<src folder> -P CheckIncludes.cmake

get_filename_component(SRC "${SRC}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SRC}")
    message(FATAL_ERROR "CheckIncludes: SRC must name the src folder (got '${SRC}')")
endif()

set(subsistemas customers cash printing sales kiosk stock requisitions reports admin)
set(nivel_platform 0)
set(nivel_Comum 1)
set(nivel_tsql 2)
set(nivel_db 3)
set(nivel_widgets 4)
set(nivel_framework 5)
foreach(s IN LISTS subsistemas)
    set(nivel_${s} 6)
endforeach()
set(nivel_shell 7)
# valtrix-db links only the libraries below the program.
set(nivel_tools 4)

file(GLOB_RECURSE arquivos RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp" "${SRC}/*.c")
list(SORT arquivos)
set(erros 0)
foreach(arquivo IN LISTS arquivos)
    string(REGEX MATCH "^[^/]+" pasta "${arquivo}")
    if(NOT DEFINED nivel_${pasta})
        if(NOT arquivo MATCHES "/")
            continue()
        endif()
        message("${arquivo}:1: the folder '${pasta}' has no place in the layers (cmake/CheckIncludes.cmake)")
        math(EXPR erros "${erros} + 1")
        continue()
    endif()
    file(STRINGS "${SRC}/${arquivo}" linhas REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][A-Za-z_]+/")
    foreach(linha IN LISTS linhas)
        string(REGEX MATCH "include[ \t]*[<\"]([A-Za-z_]+)/" _ "${linha}")
        set(alvo "${CMAKE_MATCH_1}")
        if(NOT DEFINED nivel_${alvo} OR alvo STREQUAL pasta OR NOT nivel_${alvo} GREATER nivel_${pasta})
            continue()
        endif()
        # The line's number: the newlines before its text in the file.
        file(READ "${SRC}/${arquivo}" texto)
        string(FIND "${texto}" "${linha}" posicao)
        string(SUBSTRING "${texto}" 0 ${posicao} antes)
        string(REGEX REPLACE "[^\n]" "" quebras "${antes}")
        string(LENGTH "${quebras}" numero)
        math(EXPR numero "${numero} + 1")
        string(STRIP "${linha}" linha)
        message("${arquivo}:${numero}: ${pasta}/ must not include ${alvo}/ (layers run platform <- Comum <- "
                "tsql <- db <- widgets <- framework <- subsystems <- shell): ${linha}")
        math(EXPR erros "${erros} + 1")
    endforeach()
endforeach()

if(erros GREATER 0)
    message(FATAL_ERROR "${erros} include(s) against the direction of the layers")
endif()
message("Includes of ${SRC} run one way.")
