/*
 * Supplies the fixtures for the base-form tests: a function that declares the customer-type query,
 * fields and commands, two modules built on it, a two-page window over them, and Ambiente, which
 * sets up and tears down what each test needs. Every module takes its connection from
 * conexaoTeste, which Ambiente::abrir fills and fechar clears, so modules may only be created
 * between those two calls. The window builds its pages, ties each toolbar to its dataset, opens
 * both datasets and only then calls Criar.
 */
#pragma once
// A customer-type register built on the base forms, as the program's registers are built: a
// searchable data module over TbClienteTipo and its window with two pages (the register and a
// read-only list), used by the toolbar and base-form tests.

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "db/DataSource.h"
#include "framework/DImagem.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastro.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FModeloPesquisa.h"
#include "platform/AppContext.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace formteste {

// Functionality ids of the two pages. Inicializar ties each toolbar to one of them, and
// Ambiente::niveis keys access levels by them.
inline constexpr int FuncionalidadeCadastro = 120;
inline constexpr int FuncionalidadeConsulta = 121;

// The list dataset and the commands of the customer type.
inline void declararTipo(T_DmModeloDataset *dm)
{
    // The --FILTRO-- line is a SQL comment, so the query also runs unfiltered. The WHERE texts
    // passed to Filtrar in this file name columns through the alias t.
    dm->dts->setSql(
        QStringLiteral("SELECT t.IdClienteTipo, t.NomeClienteTipo, t.ValorMaximoConsumoDiario, "
                       "t.ValorMaximoNegativoPermitido \r\nFROM TbClienteTipo t \r\n--FILTRO-- \r\n"
                       "ORDER BY t.IdClienteTipo"));
    dm->dts->addField(QStringLiteral("IdClienteTipo"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Código"));
    db::Field *nome = dm->dts->addField(QStringLiteral("NomeClienteTipo"), db::FieldType::String, 30);
    nome->setDisplayLabel(QStringLiteral("Nome do tipo de cliente"));
    // Required, so posting an empty name fails with a message that uses this display label.
    nome->setRequired(true);
    dm->dts->addField(QStringLiteral("ValorMaximoConsumoDiario"), db::FieldType::Bcd, 2)
        ->setDisplayLabel(QStringLiteral("Valor máximo de consumo diário"));
    dm->dts->addField(QStringLiteral("ValorMaximoNegativoPermitido"), db::FieldType::Bcd, 2)
        ->setDisplayLabel(QStringLiteral("Valor máximo para saldo negativo"));
    // ISNULL stores 0 for blank amounts. The id comes from NextId in the database, not from the
    // dataset.
    dm->cmdInsert->setSql(QStringLiteral(
        "INSERT INTO TbClienteTipo ( IdClienteTipo, NomeClienteTipo, ValorMaximoConsumoDiario, "
        "ValorMaximoNegativoPermitido ) VALUES ( NextId(IdClienteTipo, TbClienteTipo), :NomeClienteTipo, "
        "ISNULL(:ValorMaximoConsumoDiario, 0), ISNULL(:ValorMaximoNegativoPermitido, 0) )"));
    // The row is found by :OLD_IdClienteTipo rather than by the edited field values.
    dm->cmdUpdate->setSql(QStringLiteral(
        "UPDATE TbClienteTipo SET NomeClienteTipo = :NomeClienteTipo, ValorMaximoConsumoDiario = "
        "ISNULL(:ValorMaximoConsumoDiario, 0), ValorMaximoNegativoPermitido = "
        "ISNULL(:ValorMaximoNegativoPermitido, 0) WHERE IdClienteTipo = :OLD_IdClienteTipo"));
    dm->cmdDelete->setSql(QStringLiteral("DELETE FROM TbClienteTipo WHERE IdClienteTipo = :IdClienteTipo"));
}

// One connection pointer shared by every module here, returned by reference so that Ambiente can
// set it and clear it. It is read when a module is constructed.
inline T_DmModeloConexao *&conexaoTeste()
{
    static T_DmModeloConexao *conexao = nullptr;
    return conexao;
}

// The searchable module, with quick insert, stepping and the duplicate merge.
class TDmTesteTipo : public T_DmModeloDatasetPesquisaExcluirDuplicado,
                     public IPesquisaRapida,
                     public IInsercaoRapida,
                     public IPesquisaParaCadastro,
                     public IExcluirDuplicado
{
    Q_OBJECT

public:
    // Q_INVOKABLE lets QMetaObject::newInstance build this module when only its staticMetaObject
    // is registered, as RegistrarExclusaoDuplicado does.
    Q_INVOKABLE explicit TDmTesteTipo(QObject *parent = nullptr)
        : T_DmModeloDatasetPesquisaExcluirDuplicado(parent, conexaoTeste())
    {
        declararTipo(this);
        dtsPesquisa->setSql(QStringLiteral("SELECT t.IdClienteTipo, t.NomeClienteTipo FROM TbClienteTipo t "
                                           "\n--FILTRO--\nORDER BY t.NomeClienteTipo"));
        dtsPesquisa->addField(QStringLiteral("IdClienteTipo"), db::FieldType::Integer)->setVisible(false);
        dtsPesquisa->addField(QStringLiteral("NomeClienteTipo"), db::FieldType::String, 30)
            ->setDisplayLabel(QStringLiteral("Nome do tipo de cliente"));
        // One batch first moves customers from the removed type to the kept one, then deletes the
        // removed type. TransferirRegistro supplies the OLD and NEW parameters.
        cmdExcluirDuplicado->setSql(QStringLiteral(
            "UPDATE TbCliente SET IdClienteTipo = :IdClienteTipoNEW WHERE IdClienteTipo = :IdClienteTipoOLD "
            "DELETE FROM TbClienteTipo WHERE IdClienteTipo = :IdClienteTipoOLD"));
        // Criar comes after the SQL and fields of both datasets are set.
        Criar();
    }

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override
    {
        // The typed text is wrapped in % on both sides before quoting, so it matches anywhere in
        // the name.
        FiltrarDtsPesquisa(QStringLiteral("WHERE t.NomeClienteTipo LIKE ") +
                           QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
    }
    void ConfigurarInsercaoRapida() override;
    void PrepararInsercaoRapida() override { Filtrar(QStringLiteral("WHERE t.IdClienteTipo = 0")); }
    void LocalizarInserido(int chave) override
    {
        // After a quick insert, the search list shows only the new key (for example 6), so that
        // row is current when the dialog returns.
        FiltrarDtsPesquisa(QStringLiteral("WHERE t.IdClienteTipo = ") + QString::number(chave));
    }
    void CarregarRegistroPesquisado() override
    {
        // Loads the row chosen in the search into the register by its id.
        Filtrar(QStringLiteral("WHERE t.IdClienteTipo = ") +
                QString::number(dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo"))->asInteger()));
    }
    void ConfigurarExclusaoDuplicado() override
    {
        RegistrarExclusaoDuplicado(&TDmTesteTipo::staticMetaObject, QStringLiteral("Tipo de cliente"));
    }
    void TransferirRegistro(int remover, int receber) override
    {
        ExecutarTransferencia(QStringLiteral("IdClienteTipoOLD"), remover, QStringLiteral("IdClienteTipoNEW"),
                              receber);
    }
    // WHERE 1 = 0 leaves the search list empty until a filter is applied.
    void PrepararExclusaoDuplicado() override { FiltrarDtsPesquisa(QStringLiteral("WHERE 1 = 0")); }
};

// The same entity without search or merge.
class TDmTesteTipoSimples : public T_DmModeloDataset
{
    Q_OBJECT

public:
    // Same query and commands, but none of the search, quick-insert or merge interfaces.
    // deleteReferenced and quickInsertErrors rely on what it lacks.
    explicit TDmTesteTipoSimples(QObject *parent = nullptr) : T_DmModeloDataset(parent, conexaoTeste())
    {
        declararTipo(this);
        Criar();
    }
};

// The register window: page "Tipo de cliente" (edits and list) and page "Consulta" (a list of its
// own functionality).
class TFrmTesteTipo : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    // dono becomes the parent only when it is a widget; any other owner gives no parent. A given
    // module is used as it is and not parented, while the default one is.
    Q_INVOKABLE explicit TFrmTesteTipo(QObject *dono = nullptr, T_DmModeloDataset *modulo = nullptr)
        : T_FrmModeloCadastro(qobject_cast<QWidget *>(dono))
    {
        setObjectName(QStringLiteral("FrmTesteTipo"));
        setWindowTitle(QStringLiteral("Cadastro de tipos de cliente"));
        resize(620, 420);
        dm = modulo ? modulo : new TDmTesteTipo(this);
        dmConsulta = new TDmTesteTipoSimples(this);

        TabSheetCadastro = new QWidget;
        TabSheetCadastro->setObjectName(QStringLiteral("TabSheetCadastro"));
        PageControlCadastro->addTab(TabSheetCadastro, QStringLiteral("Tipo de cliente"));
        ToolbarClienteTipo = new T_FrmModeloCadastroToolbar(TabSheetCadastro);
        ToolbarClienteTipo->setObjectName(QStringLiteral("ToolbarClienteTipo"));
        // One DataSource feeds the grid and all three edits, so they follow the same current
        // record.
        auto *fonte = new db::DataSource(dm->dts, this);
        fonte->setObjectName(QStringLiteral("dsClienteTipo"));
        grdClienteTipo = new widgets::DbGrid(fonte, TabSheetCadastro);
        grdClienteTipo->setObjectName(QStringLiteral("grdClienteTipo"));
        // The grid only navigates; editing goes through the DbEdits.
        grdClienteTipo->setReadOnly(true);
        auto *grupo = new QGroupBox(QStringLiteral("Dados do tipo de cliente"), TabSheetCadastro);
        grupo->setObjectName(QStringLiteral("GroupBoxDados"));
        edtNomeClienteTipo = new widgets::DbEdit(fonte, QStringLiteral("NomeClienteTipo"), grupo);
        edtNomeClienteTipo->setObjectName(QStringLiteral("edtNomeClienteTipo"));
        edtValorMaximoConsumoDiario =
            new widgets::DbEdit(fonte, QStringLiteral("ValorMaximoConsumoDiario"), grupo);
        edtValorMaximoConsumoDiario->setObjectName(QStringLiteral("edtValorMaximoConsumoDiario"));
        edtValorMaximoNegativoPermitido =
            new widgets::DbEdit(fonte, QStringLiteral("ValorMaximoNegativoPermitido"), grupo);
        edtValorMaximoNegativoPermitido->setObjectName(QStringLiteral("edtValorMaximoNegativoPermitido"));
        auto *campos = new QFormLayout(grupo);
        campos->addRow(QStringLiteral("Nome do tipo de cliente:"), edtNomeClienteTipo);
        campos->addRow(QStringLiteral("Valor máximo de consumo diário:"), edtValorMaximoConsumoDiario);
        campos->addRow(QStringLiteral("Valor máximo para saldo negativo:"), edtValorMaximoNegativoPermitido);
        auto *pagina = new QVBoxLayout(TabSheetCadastro);
        pagina->addWidget(ToolbarClienteTipo);
        pagina->addWidget(grdClienteTipo, 1);
        pagina->addWidget(grupo);

        TabSheetConsulta = new QWidget;
        TabSheetConsulta->setObjectName(QStringLiteral("TabSheetConsulta"));
        PageControlCadastro->addTab(TabSheetConsulta, QStringLiteral("Consulta"));
        ToolbarConsulta = new T_FrmModeloCadastroToolbar(TabSheetConsulta);
        ToolbarConsulta->setObjectName(QStringLiteral("ToolbarConsulta"));
        auto *fonteConsulta = new db::DataSource(dmConsulta->dts, this);
        grdConsulta = new widgets::DbGrid(fonteConsulta, TabSheetConsulta);
        grdConsulta->setObjectName(QStringLiteral("grdConsulta"));
        auto *paginaConsulta = new QVBoxLayout(TabSheetConsulta);
        paginaConsulta->addWidget(ToolbarConsulta);
        paginaConsulta->addWidget(grdConsulta, 1);

        // Toolbars are tied to their functionality, dataset and first control after the pages
        // exist and before the datasets open.
        ToolbarClienteTipo->Inicializar(FuncionalidadeCadastro, dm->dts, edtNomeClienteTipo);
        ToolbarConsulta->Inicializar(FuncionalidadeConsulta, dmConsulta->dts, grdConsulta);
        dm->Filtrar(QString());
        dm->dts->open();
        dmConsulta->Filtrar(QString());
        dmConsulta->dts->open();
        // Criar runs last, once both pages, toolbars and open datasets are in place.
        Criar();
    }

    // Public so that tests reach the pages, toolbars and controls directly.
    T_DmModeloDataset *dm;
    T_DmModeloDataset *dmConsulta;
    QWidget *TabSheetCadastro, *TabSheetConsulta;
    T_FrmModeloCadastroToolbar *ToolbarClienteTipo, *ToolbarConsulta;
    widgets::DbGrid *grdClienteTipo, *grdConsulta;
    widgets::DbEdit *edtNomeClienteTipo, *edtValorMaximoConsumoDiario, *edtValorMaximoNegativoPermitido;
};

inline void TDmTesteTipo::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeClienteTipo")), nullptr, false,
                            QStringLiteral("Pesquisar no tipo de cliente"),
                            QStringLiteral("o nome do tipo de cliente"));
}

inline void TDmTesteTipo::ConfigurarInsercaoRapida()
{
    RegistrarInsercaoRapida(QStringLiteral("TabSheetCadastro"), &TFrmTesteTipo::staticMetaObject, QString());
}

// Database, program folder (ORBE.INI), dialogs and access levels of one test.
struct Ambiente
{
    testlib::ConexaoDemo banco;
    // A new temporary folder per test becomes the program folder, so each test starts without a
    // saved INI.
    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<DialogRecorder> dialogos;
    // Created on the first abrir and kept for later tests, since abrir creates it only when
    // absent.
    std::unique_ptr<TDmImagem> imagens;

    // The reason when the database could not be opened.
    QString abrir()
    {
        const QString erro = banco.abrir();
        if (!erro.isEmpty())
            return erro;
        // Set before any module exists, since modules read it when constructed.
        conexaoTeste() = banco.conexao.get();
        pasta = std::make_unique<QTemporaryDir>();
        platform::AppContext::setProgramFolder(pasta->path() + QLatin1Char('/'));
        dialogos = std::make_unique<DialogRecorder>();
        if (!imagens)
            imagens = std::make_unique<TDmImagem>();
        // Form services are reset at open and at close, so a LoginAtual or AbrirAuditoria replaced
        // by one test does not reach the next.
        TServicosFormulario::restaurar();
        return QString();
    }

    void fechar()
    {
        dialogos.reset();
        TServicosFormulario::restaurar();
        // Cleared before the database closes, so a module created afterwards gets null rather than
        // a closed connection.
        conexaoTeste() = nullptr;
        banco.fechar();
        platform::AppContext::reset();
    }

    // Forwards to testlib::ProgramaDemo and uses no instance state, so it can be called before a
    // window is built.
    static void niveis(const QHash<int, int> &niveis) { testlib::ProgramaDemo::niveis(niveis); }

    int contar(const QString &where) const
    {
        // where is appended after the table name, so an empty string counts every row.
        return banco.valor(QStringLiteral("SELECT COUNT(*) FROM TbClienteTipo ") + where).toInt();
    }
};

// Runs an action that may raise; its message, or empty.
template <typename F> QString erroDe(F acao)
{
    return testlib::mensagemDe(acao);
}

} // namespace formteste
