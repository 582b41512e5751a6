#pragma once
// The demo school opened as the program opens it, for the test folders that link the program:
// a pristine copy of the demo database reached through a connection module, the program folder,
// the access control with a demo operator logged in, and what screens expect around them.

#include "BancoDemo.h"

#include "framework/DImagem.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "shell/DConexao.h"
#include "shell/DControleAcesso2.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace testlib {

// A copy of the demo database through the framework's base connection module, with no program
// around it: what the data-module tests need.
class ConexaoDemo
{
public:
    ~ConexaoDemo();

    // Opens a new copy (closing the previous one); the reason when it could not.
    QString abrir();
    void fechar();

    QVariant valor(const QString &sql) const;
    void executar(const QString &sql) const;

    std::unique_ptr<QTemporaryDir> pasta;
    QString arquivo;
    std::unique_ptr<T_DmModeloConexao> conexao;
};

// A copy of the demo database in a program folder of its own, opened through the program's
// connection module, with the access control on it.
class ProgramaDemo
{
public:
    ~ProgramaDemo();

    // A new copy (closing the previous one) with its empty program folder (no ORBE.INI) and the
    // command line; nobody logged in yet. The reason when it could not.
    QString abrir(const QStringList &argumentos = {QStringLiteral("valtrix")});
    // Logs a demo operator in through the login's own checks: each one's password is the login,
    // the requisitioner's is the installation's.
    void entrar(const QString &login, int cantina = 1, const QString &modulo = QStringLiteral("vda"));
    // The dialog recorder, the shared images and the form services' defaults, as screens use them.
    void prepararTelas();
    // Undoes all of it: program folder, clock and command line back to their defaults.
    void fechar();

    QVariant valor(const QString &sql) const;
    void executar(const QString &sql) const;

    // An operator of the test's own, with its password stored as the program stores it.
    void criarOperador(int id, const QString &login, const QString &senha, bool ativo,
                       const QList<int> &cantinas) const;

    // Levels per functionality for the form services (-1 always 2); absent ones are 0.
    static void niveis(const QHash<int, int> &niveis);

    std::unique_ptr<QTemporaryDir> pasta;
    QString arquivo;
    std::unique_ptr<TDmConexao> conexao;
    std::unique_ptr<TDmControleAcesso2> acesso;
    std::unique_ptr<DialogRecorder> dialogos;
    std::unique_ptr<TDmImagem> imagens; // kept from one test to the next
};

} // namespace testlib
