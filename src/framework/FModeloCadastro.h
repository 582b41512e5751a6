#pragma once
// The register window: a page control whose tab pages each hold one record-editing toolbar and the
// controls of one dataset. It applies the permissions of each page's functionality, binds F2 to F12
// and Escape to the toolbar actions by caption prefix, protects unsaved changes when the page
// changes or the window closes, and can run as the modal quick-insert window of a search.
//
// A concrete window builds its pages in its constructor (PageControlCadastro->addTab with a page
// whose objectName is the tab sheet's name), initialises their toolbars and ends with Criar().

#include "framework/FModelo.h"

#include <QStringList>
#include <QVariant>

class QLabel;
class QTabWidget;
class T_FrmModeloCadastroToolbar;

class T_FrmModeloCadastro : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit T_FrmModeloCadastro(QWidget *parent = nullptr);
    ~T_FrmModeloCadastro() override;

    QTabWidget *PageControlCadastro = nullptr;
    // Shown in place of the pages when none may be seen.
    QLabel *lblMensagem = nullptr;

    bool InsercaoRapida = false;
    QVariant ResultadoInsercaoRapida = 0;

    // Finishes the creation once the pages are built: permissions, first page, toolbar states.
    void Criar();
    bool Criado() const { return m_criado; }

    bool ExecutarAcaoPorTecla(const QString &tecla);
    void AplicarPermissoes();
    // Shows only that page, starts a new record with the text and runs modally; the new key or 0.
    QVariant IniciarInsercaoRapida(const QString &nomeTabSheet, const QString &texto);
    // Ends the quick insert with this result (the toolbar calls it after saving or cancelling).
    void FinalizarInsercaoRapida(const QVariant &resultado);
    void AbrirAuditoria(const QString &descricao, const QStringList &tabelas, const QStringList &chaves);

    // The toolbars of a page (of the current one when null).
    QList<T_FrmModeloCadastroToolbar *> Toolbars(QWidget *pagina = nullptr) const;
    // The page that holds a widget, or null.
    QWidget *PaginaDe(const QWidget *widget) const;
    bool PaginaVisivel(QWidget *pagina) const;

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // What runs when a page becomes current: grid columns fitted and toolbars organised.
    virtual void MudancaPagina();

private:
    void paginaAlterada(int indice);
    bool podeSair(QWidget *pagina);
    void ativacao();

    bool m_criado = false;
    int m_paginaAtual = -1;
    bool m_revertendo = false;
    bool m_fechando = false;
    bool m_subJanelaLigada = false;
};
