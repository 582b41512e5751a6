#pragma once
// The quick-search window of every searchable data module: the typed text filters `dtsPesquisa`
// half a second after the last key (Enter searches at once and, with a single hit, chooses it),
// the arrow and page keys move through the list from the text box, and "Inserir" opens the
// module's register window to insert the record that was not found.

#include "framework/DModeloDatasetPesquisa.h"
#include "framework/FModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class T_DmModeloDatasetPesquisa;

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
}

class T_FrmModeloPesquisa : public T_FrmModelo, public IFormPesquisa
{
    Q_OBJECT

public:
    // `dono` is the searchable data module the window serves.
    Q_INVOKABLE explicit T_FrmModeloPesquisa(QObject *dono);
    ~T_FrmModeloPesquisa() override;

    QTabWidget *PageControlPesquisa;
    QWidget *TabSheetPesquisar;
    QLabel *lblPesquisa;
    QLineEdit *edtPesquisa;
    widgets::DbGrid *grdPesquisa;
    db::DataSource *dtsPesquisa;
    QPushButton *btnSelecionar, *btnInserir, *btnCancelar;
    QTimer *TimerPesquisa;

    T_DmModeloDatasetPesquisa *Modulo() const { return m_modulo; }

    int ExecutarPesquisa(const QString &texto) override;
    virtual void Pesquisar();
    // What the timer runs when it fires.
    void TimerPesquisaTimer();
    void Selecionar();
    void Inserir();

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mover(int linhas);

    T_DmModeloDatasetPesquisa *m_modulo;
    // The search text is the first key of a word the operator goes on typing: showing the window
    // must not select it, or the next key would replace it.
    bool m_continuarDigitacao = false;
};
