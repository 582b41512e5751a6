# The include check must catch an upward include: a copy of src/ with one planted in a framework
# unit and one in a db header fails, naming both lines; the untouched copy passes.
#   cmake -DSRC=<src folder> -DCHECK=<CheckIncludes.cmake> -P CheckIncludesPlanted.cmake

string(RANDOM LENGTH 12 sufixo)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(temp "$ENV{TMPDIR}")
else()
    set(temp "/tmp")
endif()
set(copia "${temp}/valtrix-includes-${sufixo}")
file(COPY "${SRC}/" DESTINATION "${copia}" FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "*.c")

function(rodar resultado saida)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DSRC=${copia} -P "${CHECK}"
                    RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
    set(${resultado} "${r}" PARENT_SCOPE)
    set(${saida} "${o}${e}" PARENT_SCOPE)
endfunction()

set(falhas "")
rodar(r saida)
if(NOT r EQUAL 0)
    string(APPEND falhas "the untouched copy fails:\n${saida}\n")
endif()

file(WRITE "${copia}/framework/Plantado.cpp"
     "#include \"framework/FModelo.h\"\n\n#include \"shell/DConexao.h\"\n")
file(READ "${copia}/db/Field.h" campo)
file(WRITE "${copia}/db/Field.h" "// planted\n#include <widgets/DbEdit.h>\n${campo}")
rodar(r saida)
if(r EQUAL 0)
    string(APPEND falhas "the planted includes pass the check\n")
endif()
foreach(esperado "framework/Plantado.cpp:3:" "db/Field.h:2:")
    string(FIND "${saida}" "${esperado}" achou)
    if(achou LESS 0)
        string(APPEND falhas "'${esperado}' is not named:\n${saida}\n")
    endif()
endforeach()

file(REMOVE_RECURSE "${copia}")
if(falhas)
    message(FATAL_ERROR "${falhas}")
endif()
message("The planted upward includes were caught:\n${saida}")
