/*
 * Adds two switches, "any part of the name" and "active customers only", to the generic search
 * page, in a row placed under the search text box. Their checked state is read from and written to
 * the "Generico" section of the settings file through LerIniInteiro and GravarIniInteiro. Clicking
 * either switch saves its state and may run the search again. Pesquisar hands the text and both
 * switches to TDmCliente, reopens its search dataset and fits the grid columns. If the search
 * module is not a TDmCliente, it falls back to the base search instead.
 */
#include "customers/FClientePesquisa.h"

#include "Comum/PFuncoes.h"
#include "customers/DCliente.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

const QString TFrmClientePesquisa::ChaveNomeParcial = QStringLiteral("FrmClientePesquisa_chkNomeParcial");
const QString TFrmClientePesquisa::ChaveApenasAtivos = QStringLiteral("FrmClientePesquisa_chkApenasClienteAtivo");

namespace {
const QString Secao = QStringLiteral("Generico");
}

TFrmClientePesquisa::TFrmClientePesquisa(QObject *dono) : T_FrmModeloPesquisa(dono)
{
    setObjectName(QStringLiteral("FrmClientePesquisa"));
    resize(640, 480);
    chkNomeParcial = new QCheckBox(QStringLiteral("Pesquisar qualquer trecho do nome do cliente"), TabSheetPesquisar);
    chkNomeParcial->setObjectName(QStringLiteral("chkNomeParcial"));
    chkApenasClienteAtivo = new QCheckBox(QStringLiteral("Apenas clientes ativos"), TabSheetPesquisar);
    chkApenasClienteAtivo->setObjectName(QStringLiteral("chkApenasClienteAtivo"));
    // Loaded before the handlers are connected: loading repeats no search.
    chkNomeParcial->setChecked(LerIniInteiro(Secao, ChaveNomeParcial, 0) == 1);
    chkApenasClienteAtivo->setChecked(LerIniInteiro(Secao, ChaveApenasAtivos, 0) == 1);
    connect(chkNomeParcial, &QCheckBox::clicked, this, &TFrmClientePesquisa::nomeParcialClicado);
    connect(chkApenasClienteAtivo, &QCheckBox::clicked, this, &TFrmClientePesquisa::apenasAtivosClicado);

    auto *linha = new QHBoxLayout;
    linha->addWidget(chkNomeParcial);
    linha->addSpacing(16);
    linha->addWidget(chkApenasClienteAtivo);
    linha->addStretch(1);
    // The row is added only when the page uses a QVBoxLayout; otherwise the switches stay on the
    // tab without a layout. indexOf returns -1 when edtPesquisa is not in that layout, so the row
    // is then inserted at the top.
    if (auto *pagina = qobject_cast<QVBoxLayout *>(TabSheetPesquisar->layout()))
        pagina->insertLayout(pagina->indexOf(edtPesquisa) + 1, linha);
    // Tab order runs from the text box through both switches and then to the grid.
    setTabOrder(edtPesquisa, chkNomeParcial);
    setTabOrder(chkNomeParcial, chkApenasClienteAtivo);
    setTabOrder(chkApenasClienteAtivo, grdPesquisa);
}

void TFrmClientePesquisa::Pesquisar()
{
    // Stopping the timer keeps a pending timed search from running again after this explicit one.
    TimerPesquisa->stop();
    auto *modulo = qobject_cast<TDmCliente *>(Modulo());
    if (!modulo) {
        T_FrmModeloPesquisa::Pesquisar();
        return;
    }
    db::DataSet *d = modulo->dtsPesquisa;
    // The dataset is closed while PesquisarPorTexto prepares the search from the text and both
    // switches, and is then reopened to fetch the new rows.
    d->close();
    modulo->PesquisarPorTexto(edtPesquisa->text(), chkNomeParcial->isChecked(), chkApenasClienteAtivo->isChecked());
    d->open();
    AjustarColunasGrade(grdPesquisa);
}

void TFrmClientePesquisa::nomeParcialClicado()
{
    GravarIniInteiro(Secao, ChaveNomeParcial, chkNomeParcial->isChecked() ? 1 : 0);
    // When the text is blank or only spaces, this switch runs no search and moves focus to the
    // text box instead.
    if (!edtPesquisa->text().trimmed().isEmpty())
        Pesquisar();
    else
        edtPesquisa->setFocus();
}

void TFrmClientePesquisa::apenasAtivosClicado()
{
    GravarIniInteiro(Secao, ChaveApenasAtivos, chkApenasClienteAtivo->isChecked() ? 1 : 0);
    // Unlike the name switch, this one re-runs the search even when the text box is empty.
    Pesquisar();
}
