#pragma once
// The program's main window: the menus and toolbar that open the screens as child windows, shown by
// the operator's permissions and the module; canteen, operator and date in the status bar; the idle
// watch that locks the workstation; log off, change of operator and closing through the logout
// dialog, with the warning about a cash register left open.

#include "framework/FModeloPrincipal.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QTimer;
class QWidget;

// What decides which menu entries an operator sees.
struct TContextoMenu
{
    QString Modulo = QStringLiteral("vda");
    // The operator's level for a functionality (0 none, 1 read, 2 write).
    std::function<int(int funcionalidade)> TipoAcesso;
    QString Login;
    QString SiglaCantina;
};

namespace MenuPrincipal {

// True for the sales modules, vda and fdt.
bool ModuloVendas(const QString &modulo);

// The rule of visibility of every action and submenu by its name (actArquivoProduto ...,
// mnuMovimentarProduto, mnuMovimentarCredito, mnuRefeicao, mnuUtilitarios, sepFuncionarios), from
// permissions and module alone, whether the screen exists or not. Entries that only the sales
// modules show are false elsewhere.
QHash<QString, bool> Visibilidade(const TContextoMenu &contexto);

// The lock timer's interval: minutes × 60 000 ms; 0 (or less) switches locking off.
int IntervaloProtecaoTela(int minutos);

} // namespace MenuPrincipal

// The two windows ExecutarEncerramento runs.
enum class TDialogoEncerramento { LogOut, ProtecaoTela };

class TFrmMenuPrincipal : public T_FrmModeloPrincipal
{
    Q_OBJECT

public:
    explicit TFrmMenuPrincipal(QWidget *parent = nullptr);
    ~TFrmMenuPrincipal() override;

    // The program's main window (the last one created), or null.
    static TFrmMenuPrincipal *instancia();

    // The logos of the login, logout and lock windows: 1 in the sales modules, 2 in amx and req.
    static QPixmap Logotipo(int indice);
    // The program's icon: the mark of the logo.
    static QIcon IconePrograma();
    QLabel *imgLogotipo1 = nullptr;
    QLabel *imgLogotipo2 = nullptr;

    QMenu *mnuMovimentacao = nullptr;
    QMenu *mnuMovimentarProduto = nullptr;
    QMenu *mnuMovimentarCredito = nullptr;
    QMenu *mnuRefeicao = nullptr;
    QMenu *mnuUtilitarios = nullptr;
    QMenu *mnuAjuda = nullptr;
    QAction *actOperador = nullptr;
    QAction *actMovimentacaoVenda = nullptr;
    QAction *actArquivoProdutoReceita = nullptr;
    QTimer *TimerProtecaoTela = nullptr;
    // Status bar panels: canteen, operator, date.
    QLabel *pnlCantina = nullptr;
    QLabel *pnlUsuario = nullptr;
    QLabel *pnlData = nullptr;

    bool ModuloVendas() const { return m_moduloVendas; }

    // The action with this name (actArquivoProduto ...), or null.
    QAction *Acao(const QString &nome) const;
    // The screen class an action opens.
    QString TelaDaAcao(const QString &nome) const;

    // Opens the screen of that class as a child window, or brings the open one to the front. Returns
    // the screen (null when the class is not registered or runs modally).
    QWidget *AbrirTela(const QString &classe, const QString &argumento = QString());
    // The open child window of that class, or null.
    QWidget *Tela(const QString &classe) const;

    // Timer interval, idle watch and the visibility of every entry; in req the requisition screen opens.
    void AplicarConfiguracaoOperador();
    // The log off, lock and close road.
    void ExecutarEncerramento(TDialogoEncerramento dialogo);
    // True when the operator has a cash register open in the current canteen.
    bool PossuiCaixaAberto() const;
    bool MonitorInstalado() const { return m_monitorInstalado; }

    // How the operator signs in again after a log off; true on OK. By default the login windows of
    // the local road.
    std::function<bool()> NovoLogin;

protected:
    bool ConfirmarFechamento() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void criarAcoes();
    void criarMenus();
    void criarToolBar();
    void aplicarModulo();
    void aplicarVisibilidade();
    void atualizarStatus();
    void instalarMonitor();
    void removerMonitor();
    void iniciarProtecaoTela();
    int executarDialogo(TDialogoEncerramento dialogo);
    bool efetuarLogoff();
    void acaoDisparada(const QString &nome);
    QAction *novaAcao(const QString &nome, const QString &legenda, int icone = -1);

    QHash<QString, QAction *> m_acoes;
    QHash<QString, QString> m_telaDaAcao;
    QHash<QString, QString> m_argumentoDaAcao;
    QHash<QString, QPointer<QWidget>> m_telas;
    QAction *m_sepFuncionarios = nullptr;
    QAction *m_menuMovimentarProduto = nullptr;
    QAction *m_menuMovimentarCredito = nullptr;
    QAction *m_menuRefeicao = nullptr;
    QList<QAction *> m_toolbarVendas;
    bool m_moduloVendas = true;
    bool m_monitorInstalado = false;
    bool m_encerrando = false;
    int m_rodaAcumulada = 0;
};
