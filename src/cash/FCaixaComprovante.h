#pragma once
// The receipt of a cash movement: its text as the receipt printer prints it, the credit entries of
// the movement, and the two ways of printing it (the A4 report and the receipt printer), offered
// when the program has them. ImprimirComprovante prints without showing anything.

#include "framework/FModelo.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QTableWidget;
class T_DmModeloConexao;

class TFrmCaixaComprovante : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit TFrmCaixaComprovante(QWidget *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~TFrmCaixaComprovante() override;

    // The movement; a hidden credit list shrinks the window to its actions; a skipped one is not read.
    void Preparar(int idCaixaMovimentacao, bool esconderCreditos, bool pularCreditos);

    // Prints the movement's receipt the way the workstation is set up (ORBE.INI, section
    // "ImpressoraMatricial", key "Matricial": 0 the A4 report, otherwise the receipt printer).
    static void ImprimirComprovante(int idCaixaMovimentacao, bool esconderCreditos, bool pularCreditos,
                                    T_DmModeloConexao *conexao = nullptr);

    int IdCaixaMovimentacao() const { return m_idCaixaMovimentacao; }
    QString TextoComprovante() const { return m_texto; }

    QAction *actReciboA4;
    QAction *actReciboMatricial;
    QToolButton *btnReciboA4;
    QToolButton *btnReciboMatricial;
    QLabel *lblCreditos;
    QTableWidget *grdCreditos;
    QLabel *lblComprovante;
    QPlainTextEdit *memComprovante;

    void ImprimirA4();
    void ImprimirMatricial();

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;

private:
    T_DmModeloConexao *m_conexao;
    int m_idCaixaMovimentacao = 0;
    QString m_texto;
};
