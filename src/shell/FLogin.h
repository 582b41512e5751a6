#pragma once
// The operator login: user, password and the canteen ("Estabelecimento comercial") to work in.

#include "shell/FModeloLogin.h"

class TDmCantina;

namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace widgets {
class DbLookupComboBox;
}

class TFrmLogin : public T_FrmModeloLogin
{
    Q_OBJECT

public:
    explicit TFrmLogin(QWidget *parent = nullptr);
    ~TFrmLogin() override;

    QLabel *lblCantina = nullptr;
    widgets::DbLookupComboBox *RxDBLookupComboCantina = nullptr;
    TDmCantina *DmCantina = nullptr;

    // Set when the word "req" is on the command line: the requisitioner account was logged in at
    // creation and the requisitioner login comes next.
    bool InicializarRequisitante() const { return m_requisitante; }

    // The canteen chosen in the list (0 when none).
    int IdCantinaSelecionada() const;
    void SelecionarCantina(int idCantina);

    static const QString MensagemSemPermissaoUnidade;

    // Returns at once with Accepted when the automatic login already succeeded.
    int exec() override;

protected:
    void Entrar() override;

private:
    db::DataSet *m_dtsSelecao = nullptr;
    db::DataSource *m_dsSelecao = nullptr;
    db::DataSource *m_dsCantina = nullptr;
    bool m_requisitante = false;
    bool m_loginAutomatico = false;
};
