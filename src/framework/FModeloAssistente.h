#pragma once
// The wizard: its steps are the pages of PageControlAssistente, listed by caption down the left in
// ScrollBoxEtapas with the current one in bold; only the current page shows. The four buttons
// start hidden: each wizard shows the ones its steps use and connects them to its own work
// ("&Próximo" runs the step's checks before IrParaEtapa). "&Cancelar" asks before closing.
//
// A concrete wizard adds its pages (PageControlAssistente->addTab with the step's caption) in its
// constructor and ends it with Criar().

#include "framework/FModelo.h"

#include <QList>

class QAction;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextEdit;

class T_FrmModeloAssistente : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit T_FrmModeloAssistente(QWidget *parent = nullptr);
    ~T_FrmModeloAssistente() override;

    QTabWidget *PageControlAssistente;
    QScrollArea *ScrollBoxEtapas;
    QPushButton *btnCancelar, *btnAnterior, *btnProximo, *btnConcluir;
    QAction *actCancelar;

    // Lists the steps, hides the buttons and goes to step 1.
    void Criar();

    // Step n (1 to the number of pages) in bold and its page shown; any other n does nothing.
    void IrParaEtapa(int etapa);
    int EtapaAtual() const { return m_etapa; }
    int QuantidadeEtapas() const;
    // The text that lists step n (1-based), or null.
    QTextEdit *TextoEtapa(int etapa) const;

    static constexpr int LarguraEtapas = 200;
    static constexpr int AlturaEtapa = 49;

    // "Confirma cancelamento do assistente?"; "Sim" closes the window.
    void Cancelar();

protected:
    // The shown one of "&Próximo" and "Concluir" is the default button.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_listaEtapas;
    QList<QTextEdit *> m_textosEtapas;
    int m_etapa = 0;
};
