#pragma once
// The operator who serves a sale, typed by code or login (Enter). The operator must be active, have
// the card sale among his groups' functionalities and be linked to the current stock place.

#include <QFrame>

class QLabel;
class QLineEdit;
class TDmUsuario;

class TFraIdentificarOperador : public QFrame
{
    Q_OBJECT

public:
    static constexpr int FuncionalidadeEntrega = 29;

    explicit TFraIdentificarOperador(QWidget *parent = nullptr);
    ~TFraIdentificarOperador() override;

    QLabel *lblOperador;
    QLineEdit *edtOperador;
    QLabel *lblLoginOperador; // the chosen operator's login

    TDmUsuario *DmUsuario = nullptr;

    void Iniciar_DataModules();
    // Empties the choice and focuses the text.
    void Preparar();
    // Enter in the text: finds and checks the operator; whether one is chosen afterwards.
    bool Identificar();
    // Forgets the chosen operator.
    void LimparOperador();

    bool OperadorEscolhido() const { return m_idUsuario > 0; }
    int IdUsuario() const { return m_idUsuario; }
    QString Login() const { return m_login; }
    QString NomeUsuario() const { return m_nomeUsuario; }

signals:
    // Enter was handled (an operator may or may not be chosen).
    void identificado();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void escolher(int idUsuario);
    QString legenda() const;

    int m_idUsuario = 0;
    QString m_login;
    QString m_nomeUsuario;
};
