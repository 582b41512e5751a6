#pragma once
// The logged-in operator as the cash units see him: key, name and access levels. Everything the
// cash screens and data modules need of the working context goes through here.

#include <QString>

class T_DmModeloConexao;

struct TOperadorCaixa
{
    int IdUsuario = 0;
    QString NomeUsuario;
};

namespace OperadorCaixa {

// The operator logged in on the program (key 0 when nobody is).
TOperadorCaixa Atual(T_DmModeloConexao *conexao = nullptr);
// His access level on a functionality (0 none, 1 read, 2 write or execute).
int TipoAcesso(int idFuncionalidade);

// Cash functionalities.
constexpr int FuncCaixas = 22;
constexpr int FuncMovimentacaoCaixa = 23;
constexpr int FuncSupervisorCaixa = 24;
constexpr int FuncAjustarSaldo = 25;
constexpr int FuncRetirada = 26;
constexpr int FuncTransferencia = 27;

} // namespace OperadorCaixa
