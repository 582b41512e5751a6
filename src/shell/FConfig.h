#pragma once
// "Configuração de acesso ao sistema": the direct database connections of the workstation, their
// client aliases, the connection test, and export and import of configuration files (.dat).

#include <QDialog>
#include <QSet>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class TDmConfig;
namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
}

// What a connection test needs: server, login, password in clear, database and application name.
struct ParametrosTesteConexao
{
    QString servidor;
    QString usuario;
    QString senha;
    QString bancoDados;
    QString aplicacao;
};

class TFrmConfig : public QDialog
{
    Q_OBJECT

public:
    // Opens a database connection with these settings and closes it again; raises with the driver's
    // message on failure. The database connection module installs it.
    using TestadorConexao = std::function<void(const ParametrosTesteConexao &)>;
    static void setTestadorConexao(TestadorConexao testador);
    static bool temTestadorConexao();

    // Works on the given store (by default the program's).
    explicit TFrmConfig(TDmConfig *config = nullptr, QWidget *parent = nullptr);
    ~TFrmConfig() override;

    // The start operation, with the program's first argument upper-cased: shows the window or offers
    // to import a configuration file. Returns mrOk or mrCancel.
    int Iniciar(const QString &argumento);
    // Shows the window modally; mrOk when a connection was selected, otherwise mrCancel.
    int ExibirModal();
    // Notes that the last attempt to connect with this connection failed: selecting it asks first.
    // A successful "Testar" clears it.
    void RegistrarFalha(int idConexao);

    // The actions, as the toolbar and the keys run them.
    void Selecionar();
    void Procurar();
    void Inserir();
    void Apagar();
    void Alterar();
    void Gravar();
    void Cancelar();
    void Testar();
    void Exportar();
    // Imports a configuration file and tests its connection (without the success message).
    void Importar();

    void done(int resultado) override;

private:
    void montarTela();
    void atualizarControles();
    void atualizarAcoes();
    void lerAlias();
    void validarEnderecoPorta() const;
    void registrarAlias(const QString &servidor, const QString &endereco, int porta) const;
    void testarConexao(bool mostrarSucesso);
    void campoEditado(const QString &campo, const QVariant &valor);
    // The current connection's value (null when there is none).
    QVariant valor(const QString &campo) const;

    TDmConfig *m_config;
    QString m_ultimaProcura;
    QSet<int> m_falharam; // connections whose last attempt failed

    QToolBar *tlbConfig = nullptr;
    QAction *actSelecionar = nullptr;
    QAction *actProcurar = nullptr;
    QAction *actInserir = nullptr;
    QAction *actApagar = nullptr;
    QAction *actAlterar = nullptr;
    QAction *actGravar = nullptr;
    QAction *actCancelar = nullptr;
    QPushButton *btnImportar = nullptr;
    QPushButton *btnExportar = nullptr;
    QTabWidget *pgcConfig = nullptr;
    db::DataSource *dtsConexao = nullptr;
    widgets::DbGrid *grdConexao = nullptr;
    QLineEdit *edtNomeServidor = nullptr;
    QLineEdit *edtBancoDados = nullptr;
    QLineEdit *edtUsuarioBD = nullptr;
    QLineEdit *edtSenhaBD = nullptr;
    QComboBox *cmbStBDLocal = nullptr;
    QLineEdit *edtEndereco = nullptr;
    QSpinBox *edtPorta = nullptr;
    QPushButton *btnTestar = nullptr;
};
