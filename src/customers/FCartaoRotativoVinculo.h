#pragma once
// Linking a rotating card to a customer: the card is read by its number, the customer it reaches is
// shown (photo, balance, what may still be spent today, notes), and the card is linked, relinked
// or unlinked; "F9-Vincular" writes the link in one transaction.

#include "framework/FModeloCadastro.h"

class QLineEdit;
class TDmCartaoRotativo;
class TDmConta;
class TFraDBEditLookup;
class TFraDBImage;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbEdit;
class DbMemo;
} // namespace widgets

class TFrmCartaoRotativoVinculo : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = 33;

    Q_INVOKABLE explicit TFrmCartaoRotativoVinculo(QObject *dono = nullptr);
    ~TFrmCartaoRotativoVinculo() override;

    TDmCartaoRotativo *DmCartaoRotativo;
    TDmConta *DmConta;
    db::DataSource *dsCartaoRotativo, *dsIdentificarConta;
    QWidget *TabVinculo;
    T_FrmModeloCadastroToolbar *ToolbarVinculo;
    QLineEdit *edtNumeroCartao;
    TFraDBImage *FraFoto;
    widgets::DbEdit *edtNumeroCartaoUtilizado, *edtContaDescricao, *edtSaldoAtual, *edtValorRestante;
    widgets::DbMemo *memObservacoes;
    TFraDBEditLookup *FraCliente;

    // Enter in the number box.
    void LocalizarCartao();
    // "F2-Reiniciar".
    void Reiniciar();
    // "F9-Vincular".
    void Vincular();

private:
    void perguntar();
    void atualizarAcoes();
};
