#pragma once
// The screens the main window can open, by class name. A menu entry is shown only when its screen is
// registered here, so the menus never offer a screen that does not exist. The program's own screens
// are listed in RegistroTelas.cpp, one line each; tests register screens of their own.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class TRegistroTelas
{
public:
    // Creates a child window owned by `dono`.
    using Fabrica = std::function<QWidget *(QWidget *dono)>;
    // Runs a window modally; `argumento` is the mode the menu entry passes ("E", "I" ...).
    using Execucao = std::function<void(QWidget *dono, const QString &argumento)>;

    // A screen opened as a child window of the main window.
    static void Registrar(const QString &classe, Fabrica fabrica);
    template <typename Tela> static void Registrar(const QString &classe)
    {
        Registrar(classe, [](QWidget *dono) -> QWidget * { return new Tela(dono); });
    }
    // A screen the main window runs modally.
    static void RegistrarExecucao(const QString &classe, Execucao execucao);
    static void Remover(const QString &classe);
    // Back to the program's own screens alone (tests).
    static void Restaurar();

    static bool Existe(const QString &classe);
    // Every registered class, in alphabetical order.
    static QStringList Classes();
    static bool Modal(const QString &classe);
    // Null when the class is not registered or is modal.
    static QWidget *Criar(const QString &classe, QWidget *dono);
    // False when the class is not registered as modal.
    static bool Executar(const QString &classe, QWidget *dono, const QString &argumento);

private:
    struct Tela
    {
        Fabrica fabrica;
        Execucao execucao;
    };
    static QHash<QString, Tela> &telas();
};
