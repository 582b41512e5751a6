#pragma once
// A check-list selection over any SQL statement of two columns (identifier, description): the
// user checks rows and "Selecionar" returns them as "( 1, 2, 3 ) ### X, Y e Z", the identifiers
// ready for an IN clause and the descriptions as a sentence (ParteArgumento splits the two).
// Rows whose identifiers were in the previous result start checked.

#include "framework/FModelo.h"

#include <QList>
#include <QVariant>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace db {
class Connection;
class DataSet;
} // namespace db

class TFrmPesquisaGenerica : public T_FrmModelo
{
    Q_OBJECT

public:
    // One row of the statement.
    struct TTipo
    {
        QVariant Valor;
        QString Descricao;
        bool Texto = false; // the identifier is quoted in the result
    };

    // `conexao` defaults to the program's connection.
    explicit TFrmPesquisaGenerica(QWidget *parent = nullptr, db::Connection *conexao = nullptr);
    ~TFrmPesquisaGenerica() override;

    QTabWidget *PageControl;
    QListWidget *CheckListBox;
    QPushButton *btnSelecionar;
    QPushButton *BitBtn1;
    QPushButton *SpeedButton2; // "Marcar todos"
    QPushButton *SpeedButton1; // "Desmarcar todos"
    db::DataSet *dtsExecutar;

    QString SQL;
    QString ResultadoAnterior;
    const QString &Resultado() const { return m_resultado; }
    const QList<TTipo> &Itens() const { return m_itens; }

    // Runs the statement (a bad one raises "Erro na instrução SQL: " and the window does not
    // open), shows the list modally and returns the modal result.
    int Executar();
    // Runs the statement and fills the list.
    void Carregar();
    void CriarLista(db::DataSet *dataSet, int campoIdentificador, int campoDescricao);
    // "Selecionar": refuses an empty choice, otherwise builds the result and closes with OK.
    void Selecionar();
    void MarcarTodos(bool marcar);

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<TTipo> m_itens;
    QString m_resultado;
};
