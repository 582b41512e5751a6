#include "shell/RegistroTelas.h"

#include "admin/FAuditoria.h"
#include "cash/FCaixa.h"
#include "cash/FCreditoAdicionar.h"
#include "cash/FCreditoDevolver.h"
#include "cash/FCreditoEstornar.h"
#include "cash/FCreditoTransferir.h"
#include "customers/FCartaoRotativoVinculo.h"
#include "customers/FCliente.h"
#include "printing/PImpressoraMatricial.h"
#include "sales/FEntregaProduto.h"
#include "stock/FProduto.h"

namespace {

// The program's screens, one line each: TRegistroTelas::Registrar<TFrmX>(QStringLiteral("TFrmX"));
// modal ones through RegistrarExecucao.
void registrarTelasDoPrograma()
{
    TRegistroTelas::Registrar<TFrmAuditoria>(QStringLiteral("TFrmAuditoria"));
    TRegistroTelas::Registrar<TFrmCaixa>(QStringLiteral("TFrmCaixa"));
    // A credit screen is not opened when the operator has no open register of today.
    TRegistroTelas::Registrar(QStringLiteral("TFrmCreditoAdicionar"),
                              &TFrmCreditoModelo::CriarTela<TFrmCreditoAdicionar>);
    TRegistroTelas::Registrar(QStringLiteral("TFrmCreditoDevolver"),
                              &TFrmCreditoModelo::CriarTela<TFrmCreditoDevolver>);
    TRegistroTelas::Registrar(QStringLiteral("TFrmCreditoEstornar"),
                              &TFrmCreditoModelo::CriarTela<TFrmCreditoEstornar>);
    TRegistroTelas::Registrar(QStringLiteral("TFrmCreditoTransferir"),
                              &TFrmCreditoModelo::CriarTela<TFrmCreditoTransferir>);
    TRegistroTelas::Registrar<TFrmProduto>(QStringLiteral("TFrmProduto"));
    TRegistroTelas::RegistrarExecucao(QStringLiteral("TImpressoraMatricialTeste"),
                                      [](QWidget *, const QString &) { ImprimirPaginaDeTeste(); });
    TRegistroTelas::Registrar<TFrmCliente>(QStringLiteral("TFrmCliente"));
    TRegistroTelas::Registrar<TFrmCartaoRotativoVinculo>(QStringLiteral("TFrmCartaoRotativoVinculo"));
    TRegistroTelas::Registrar<TFrmEntregaProduto>(QStringLiteral("TFrmEntregaProduto"));
}

} // namespace

QHash<QString, TRegistroTelas::Tela> &TRegistroTelas::telas()
{
    static QHash<QString, Tela> registro;
    static bool iniciado = false;
    if (!iniciado) {
        iniciado = true;
        registrarTelasDoPrograma();
    }
    return registro;
}

void TRegistroTelas::Registrar(const QString &classe, Fabrica fabrica)
{
    telas().insert(classe, Tela{std::move(fabrica), {}});
}

void TRegistroTelas::RegistrarExecucao(const QString &classe, Execucao execucao)
{
    telas().insert(classe, Tela{{}, std::move(execucao)});
}

void TRegistroTelas::Restaurar()
{
    telas().clear();
    registrarTelasDoPrograma();
}

void TRegistroTelas::Remover(const QString &classe)
{
    telas().remove(classe);
}

bool TRegistroTelas::Existe(const QString &classe)
{
    return telas().contains(classe);
}

QStringList TRegistroTelas::Classes()
{
    QStringList classes = telas().keys();
    classes.sort();
    return classes;
}

bool TRegistroTelas::Modal(const QString &classe)
{
    return bool(telas().value(classe).execucao);
}

QWidget *TRegistroTelas::Criar(const QString &classe, QWidget *dono)
{
    const Tela tela = telas().value(classe);
    return tela.fabrica ? tela.fabrica(dono) : nullptr;
}

bool TRegistroTelas::Executar(const QString &classe, QWidget *dono, const QString &argumento)
{
    const Tela tela = telas().value(classe);
    if (!tela.execucao)
        return false;
    tela.execucao(dono, argumento);
    return true;
}
