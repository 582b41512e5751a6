// Program entry.
#include "framework/Aplicacao.h"
#include "shell/UInicializacao.h"

int main(int argc, char **argv)
{
    Aplicacao aplicacao(argc, argv);
    return Inicializacao::Executar();
}
