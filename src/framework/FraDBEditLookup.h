#pragma once
// The lookup frame: shows the description of a foreign key of the record being edited and, while
// the record is being inserted or edited, lets the user choose another record through the search
// window of a searchable data module (the search button, or typing in the box: the typed character
// starts the search), clear the choice, or open the chosen record (the detail button, when the
// screen shows it). In its list form the choice is a drop-down list of every row of the module's
// search query instead.
//
// A screen binds the frame once, when it creates its data modules; from then on the frame follows
// the state of the edited dataset.

#include "framework/PLista.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class T_DmModeloDatasetPesquisa;

namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db
namespace widgets {
class DbEdit;
class DbLookupComboBox;
} // namespace widgets

// A screen procedure receiving a field of the edited record.
using TProcedimentoCampo = std::function<void(db::Field *)>;

class TFraDBEditLookup : public QFrame
{
    Q_OBJECT

public:
    explicit TFraDBEditLookup(QWidget *parent = nullptr);
    ~TFraDBEditLookup() override;

    QToolButton *SpeedButtonProcurar;
    QToolButton *SpeedButtonLimpar;
    QLabel *LabelDescricaoCampo;
    QToolButton *SpeedButtonDetalhe;
    widgets::DbEdit *DBEdit;
    widgets::DbLookupComboBox *DBLookupComboBox;
    db::DataSource *DataSource;

    // The full form. `classeDataModule` is a searchable data module's class (a Q_INVOKABLE
    // constructor taking the owner as QObject *), or null when `pesquisar` searches instead.
    // `origem` names fields of the edited record that receive, at the same positions, the fields
    // of the module's dtsPesquisa named in `pesquisa`.
    void Vincular(db::Field *campoChave, db::Field *campoDescricao, const TLista *listaFiltro,
                  const QStringList &origem, const QStringList &pesquisa, TProcedimentoCampo detalhe,
                  TProcedimentoCampo limpar, TProcedimentoCampo pesquisar,
                  const QMetaObject *classeDataModule, db::DataSource *dataSource);
    // The short form: no filter list, no arrays.
    void Vincular(db::Field *campoChave, db::Field *campoDescricao, TProcedimentoCampo detalhe,
                  TProcedimentoCampo limpar, TProcedimentoCampo pesquisar,
                  const QMetaObject *classeDataModule, db::DataSource *dataSource);
    // The drop-down form.
    void VincularLista(db::Field *campoChave, db::Field *campoDescricao, const TLista *listaFiltro,
                       const QMetaObject *classeDataModule, db::DataSource *dataSource);

    // Lays the frame out for the data source's state (run at every state change).
    void AtualizarEstado(db::DataSource *dataSource);
    void Reorganizar();
    void Habilitar(bool habilitado);
    // Chooses the record with this key without any window.
    void Selecionar(const QVariant &chave);
    // Searches with the text already typed into the search window.
    void IniciarPesquisa(const QString &texto);

    void SpeedButtonProcurarClick();
    void SpeedButtonLimparClick();
    void SpeedButtonDetalheClick();
    void DBLookupComboBoxClick();

    bool ModoLista() const { return m_modoLista; }
    // In list mode while the record is edited: the module that feeds the drop-down.
    T_DmModeloDatasetPesquisa *ModuloLista() const { return m_moduloLista; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    db::Field *campoChave() const;
    db::Field *campoDescricao() const;
    bool editando() const;
    std::unique_ptr<T_DmModeloDatasetPesquisa> criarModulo();
    void prepararModuloLista();
    void liberarModuloLista();
    void posicionar();
    template <typename F> void protegido(F acao);

    QPointer<db::DataSet> m_dsChave;
    QPointer<db::DataSet> m_dsDescricao;
    QString m_nomeChave;
    QString m_nomeDescricao;
    std::optional<TLista> m_listaFiltro;
    QStringList m_origem;
    QStringList m_pesquisa;
    TProcedimentoCampo m_detalhe;
    TProcedimentoCampo m_limpar;
    TProcedimentoCampo m_pesquisar;
    const QMetaObject *m_classe = nullptr;
    QPointer<db::DataSource> m_dataSource;
    QMetaObject::Connection m_ligacaoEstado;
    bool m_detalheVisivel = false;
    bool m_procurarVisivel = true;
    bool m_limparVisivel = true;
    bool m_modoLista = false;
    bool m_vinculado = false;
    T_DmModeloDatasetPesquisa *m_moduloLista = nullptr;
};
