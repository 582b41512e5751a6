#pragma once
// Finds the account a screen is about to move money on: the cashier types or swipes a card number,
// or types part of a customer's name, and presses Enter. A number is tried as a card first (any
// failure there turns it into a name search); a name reaches the customer's permanent card, through
// the customer search window when more than one customer matches. The account found is shown with
// the photo, balance, what is left of today's limit, the notes and whether the customer is active.
//
// The embedding screen calls Iniciar_DataModules once when it is created and Preparar when it is
// shown, listens to Identificacao (emitted after every attempt, found or not) and reads the result
// through Identificado / dtsIdentificarConta. It refuses what it must refuse and calls Reiniciar.

#include <QFrame>

class QGroupBox;
class QLabel;
class QLineEdit;
class TDmCartaoRotativo;
class TDmCliente;
class TDmConta;
class TFraDBImage;

namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace widgets {
class DbEdit;
class DbMemo;
} // namespace widgets

class TFraIdentificarContaCartao : public QFrame
{
    Q_OBJECT

public:
    explicit TFraIdentificarContaCartao(QWidget *parent = nullptr);
    ~TFraIdentificarContaCartao() override;

    // Creates the account, customer and rotating-card modules and binds the boxes and the photo.
    void Iniciar_DataModules();
    // Raises when Iniciar_DataModules has not run; otherwise focuses the input box.
    void Preparar();

    // Enter in the input box: identification by number, else by name; then the box is cleared and
    // focused again and Identificacao is emitted. Nothing happens for an empty box.
    void Identificar();
    // The steps Identificar takes, for screens that already know what they hold.
    void IdentificarPorNumero(int numero);
    void IdentificarPorNome(const QString &texto);
    // Closes the result and the rotating-card lookup and clears the box (a refused card, a finished
    // operation).
    void Reiniciar();

    // An account was found: the result is open, has a row and its IdConta is above 0.
    bool Identificado() const;
    int IdConta() const;
    int IdCliente() const;
    int NumeroCartaoUtilizado() const;
    QString ContaDescricao() const;
    // The customer is active ("Ativo?" shows "Sim"); accounts without a customer count as active.
    bool ClienteAtivo() const;
    // The typed number reached a rotating card that is linked to a customer: such a card moves no
    // credit of its own. Read from the rotating-card lookup the frame runs for numeric input.
    bool CartaoRotativoVinculadoACliente() const;
    // The number of the last attempt by number, or -1 when the last attempt was by name.
    qint64 UltimoNumeroInformado() const { return m_ultimoNumero; }

    // The result of the identification procedure; open with one row when an account was found.
    db::DataSet *dtsIdentificarConta() const;

    // The caption of the input box ("Número do cartão ou nome do cliente" unless changed).
    void DefinirLegenda(const QString &legenda);
    // Tab in a filled input box identifies too (the transfer's frames).
    void DefinirIdentificarComTab(bool sim) { m_identificarComTab = sim; }

    TDmConta *DmConta = nullptr;
    TDmCliente *DmCliente = nullptr;
    TDmCartaoRotativo *DmCartaoRotativo = nullptr;
    db::DataSource *dsIdentificarConta = nullptr;

    QLabel *lblPesquisa;
    QLineEdit *edtPesquisa;
    QGroupBox *GroupBoxDadosConta;
    TFraDBImage *FraFoto;
    widgets::DbEdit *edtNumeroCartaoUtilizado, *edtContaDescricao, *edtSaldoAtual, *edtValorRestante,
        *edtStAtivo;
    widgets::DbMemo *memObservacoes;

signals:
    // After every identification attempt of the input box, found or not.
    void Identificacao();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void identificarNumero(int numero);
    void colorirAtivo();
    void ajustarObservacoes();

    bool m_iniciado = false;
    bool m_identificarComTab = false;
    qint64 m_ultimoNumero = -1;
};
