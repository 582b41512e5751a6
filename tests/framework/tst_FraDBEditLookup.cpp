/*
 * Tests the lookup frame TFraDBEditLookup, which is bound to a one-row member dataset, together
 * with the duplicate-merge window and the generic multi-selection form. The module TDmLookupGrupo
 * reads groups from a demo database and can merge one group into another. init builds both tables,
 * swaps in the real search and merge window classes as defaults, and creates a dataset, data
 * source and frame inside a plain widget. cleanup restores those defaults and checks that every
 * module instance was destroyed. Usuario replaces the dialog answerer for the life of a test,
 * records each request and answers it through the windows' own buttons.
 */
#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "ProgramaDemo.h"
#include "db/DataSource.h"
#include "framework/DImagem.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "framework/DialogService.h"
#include "framework/FModeloExcluirDuplicado.h"
#include "framework/FModeloPesquisa.h"
#include "framework/FPesquisaGenerica.h"
#include "framework/FraDBEditLookup.h"
#include "widgets/DbEdit.h"
#include "widgets/DbLookupComboBox.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using testlib::mensagemDe;

namespace {

// A searchable, mergeable register of groups (members point at them).
class TDmLookupGrupo : public T_DmModeloDatasetPesquisaExcluirDuplicado,
                       public IPesquisaRapida,
                       public IExcluirDuplicado
{
    Q_OBJECT

public:
    // The connection comes from s_conexao, so init must set it before any module is built. Both
    // datasets and the merge command receive their SQL and fields before Criar runs.
    Q_INVOKABLE explicit TDmLookupGrupo(QObject *parent)
        : T_DmModeloDatasetPesquisaExcluirDuplicado(parent, s_conexao)
    {
        // This counter is what cleanup checks, so any module the frame creates but never frees
        // makes the test fail.
        ++s_instancias;
        dts->setSql(
            QStringLiteral("SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g --FILTRO-- ORDER BY g.IdGrupo"));
        dts->addField(QStringLiteral("IdGrupo"), db::FieldType::Integer);
        dts->addField(QStringLiteral("Nome"), db::FieldType::String, 40)
            ->setDisplayLabel(QStringLiteral("Nome"));
        // The search query also returns Sigla, which the main dataset lacks, so a search can copy
        // columns that the plain module does not load.
        dtsPesquisa->setSql(
            QStringLiteral("SELECT g.IdGrupo, g.Nome, g.Sigla FROM TbTesteGrupo g \n--FILTRO--\n"
                           "ORDER BY g.IdGrupo"));
        dtsPesquisa->addField(QStringLiteral("IdGrupo"), db::FieldType::Integer);
        dtsPesquisa->addField(QStringLiteral("Nome"), db::FieldType::String, 40);
        dtsPesquisa->addField(QStringLiteral("Sigla"), db::FieldType::String, 5);
        // Members are moved from :IdGrupoOLD to :IdGrupoNEW before the old group is deleted, so no
        // member is left pointing at a removed group. Merging 3 into 1 turns both members of group
        // 3 into members of group 1.
        cmdExcluirDuplicado->setSql(
            QStringLiteral("UPDATE TbTesteMembro SET IdGrupo = :IdGrupoNEW WHERE IdGrupo = :IdGrupoOLD "
                           "DELETE FROM TbTesteGrupo WHERE IdGrupo = :IdGrupoOLD"));
        Criar();
    }
    ~TDmLookupGrupo() override { --s_instancias; }

    void ConfigurarPesquisaRapida() override
    {
        RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdGrupo")),
                                dtsPesquisa->fieldByName(QStringLiteral("Nome")), nullptr, false,
                                QStringLiteral("Pesquisar grupos"), QStringLiteral("o nome do grupo"));
    }
    // Each call logs the caller's "Filtro" parameter, so a test can see what the frame passed. It
    // then filters by substring. For example, the text "v" gives LIKE '%v%', which matches only
    // D'Ávila, group 4.
    void FiltrarPesquisa(const QString &texto) override
    {
        s_filtros << ListaParametros().Valor(QStringLiteral("Filtro")).toString();
        FiltrarDtsPesquisa(QStringLiteral("WHERE g.Nome LIKE ") + QuotedStr(QLatin1Char('%') + texto + '%'));
    }
    void ConfigurarExclusaoDuplicado() override
    {
        RegistrarExclusaoDuplicado(&TDmLookupGrupo::staticMetaObject, QStringLiteral("Grupo"));
    }
    // The main dataset moves to the receiving group only when ExecutarTransferencia reports
    // success. A confirmed merge of 3 into 1 leaves dts on group 1, and a refused merge leaves it
    // on 3.
    void TransferirRegistro(int remover, int receber) override
    {
        if (ExecutarTransferencia(QStringLiteral("IdGrupoOLD"), remover, QStringLiteral("IdGrupoNEW"),
                                  receber)) {
            Filtrar(QStringLiteral("WHERE g.IdGrupo = ") + QString::number(receber));
            dts->open();
        }
    }
    // Before the merge window opens, the search dataset is filtered to a condition that no row
    // meets, so it starts empty.
    void PrepararExclusaoDuplicado() override { FiltrarDtsPesquisa(QStringLiteral("WHERE 1 = 0")); }

    // These are static because the module is built from its meta-object. init sets the connection
    // and cleanup resets it to null. The filter log is cleared in init.
    static T_DmModeloConexao *s_conexao;
    static int s_instancias;
    static QStringList s_filtros;
};

T_DmModeloConexao *TDmLookupGrupo::s_conexao = nullptr;
int TDmLookupGrupo::s_instancias = 0;
QStringList TDmLookupGrupo::s_filtros;

// Returns the first top-level widget with that object name, cast to T. It returns null when no
// widget has the name or when that widget is not a T.
template <typename T> T *janela(const QString &nome)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == nome)
            return qobject_cast<T *>(w);
    }
    return nullptr;
}

// Answers in place of the user, through the windows' own buttons: the search window selects the
// first row its text finds, the merge and selection windows run the test's hand, input boxes get
// `digitado`.
struct Usuario
{
    // Every request, in the order it arrived, including the ones answered automatically.
    QList<DialogRequest> pedidos;
    // Used for windows other than the search window. When it is empty, those windows get the
    // default-button click.
    std::function<DialogAnswer(const DialogRequest &)> mao;
    // The text returned for every input box.
    QString digitado;
    // The answerer that was in place before. The destructor puts it back, so a Usuario must live
    // on the stack for no longer than the dialogs it answers.
    DialogAnswerer anterior;

    Usuario()
    {
        // The lambda captures this, so the object must not be copied or moved while the answerer
        // is installed.
        anterior = DialogService::setAnswerer([this](const DialogRequest &r) {
            pedidos << r;
            // The search window runs its search on the text it opened with. It clicks Selecionar
            // when rows are found and Cancelar when none are, so the frame keeps its old value on
            // an empty result.
            if (r.kind == DialogRequest::Kind::Window && r.window == QLatin1String("_FrmModeloPesquisa")) {
                auto *pesquisa = janela<T_FrmModeloPesquisa>(r.window);
                pesquisa->Pesquisar();
                (pesquisa->Modulo()->dtsPesquisa->isEmpty() ? pesquisa->btnCancelar : pesquisa->btnSelecionar)
                    ->click();
                return DialogAnswer::fechar();
            }
            // The test's hand handles windows before input boxes are considered.
            if (r.kind == DialogRequest::Kind::Window && mao)
                return mao(r);
            if (r.kind == DialogRequest::Kind::Input)
                return DialogAnswer::digitar(digitado);
            // Any other request clicks its default button, or button 0 when the default is
            // negative.
            return DialogAnswer::clicar(qMax(0, r.defaultButton));
        });
    }
    ~Usuario() { DialogService::setAnswerer(std::move(anterior)); }

    // Keeps the recorded order and returns only the requests of one kind.
    QList<DialogRequest> doTipo(DialogRequest::Kind tipo) const
    {
        QList<DialogRequest> lista;
        for (const DialogRequest &r : pedidos) {
            if (r.kind == tipo)
                lista << r;
        }
        return lista;
    }
};

} // namespace

class TestFraDBEditLookup : public QObject
{
    Q_OBJECT

    testlib::ConexaoDemo m_banco;
    // Created only once, in the first init, and kept for later tests.
    std::unique_ptr<TDmImagem> m_imagens;
    std::unique_ptr<db::DataSet> m_membro;
    std::unique_ptr<db::DataSource> m_dsMembro;
    std::unique_ptr<QWidget> m_tela;
    // Owned by m_tela through its parent, so it is destroyed when m_tela is reset.
    TFraDBEditLookup *m_fra = nullptr;
    // The global default form classes as they were before init changed them, so cleanup can
    // restore them.
    TClasseForm m_pesquisaPadrao = nullptr;
    TClasseForm m_exclusaoPadrao = nullptr;

    int valor(const QString &sql) const { return m_banco.valor(sql).toInt(); }
    db::Field *campo(const char *nome) const { return m_membro->fieldByName(QString::fromLatin1(nome)); }
    // Checks visibility relative to the frame, so it works without showing the window.
    bool visivel(QWidget *w) const { return w->isVisibleTo(m_fra); }

    // Binds key IdGrupo and description NomeGrupo to the group module, with no search or detail
    // procedure. The optional clear procedure is forwarded.
    void vincularCurto(TProcedimentoCampo limpar = nullptr)
    {
        m_fra->Vincular(campo("IdGrupo"), campo("NomeGrupo"), nullptr, std::move(limpar), nullptr,
                        &TDmLookupGrupo::staticMetaObject, m_dsMembro.get());
    }

private slots:
    void init()
    {
        // The test stops here when the demo database cannot be opened.
        DEMO_OU_FALHAR(m_banco.abrir());
        TDmLookupGrupo::s_conexao = m_banco.conexao.get();
        TDmLookupGrupo::s_filtros.clear();
        m_banco.executar(QStringLiteral("CREATE TABLE dbo.TbTesteGrupo ( IdGrupo INT NOT NULL PRIMARY KEY, "
                                        "Nome VARCHAR(40) NOT NULL, Sigla VARCHAR(5) NULL )"));
        m_banco.executar(
            QStringLiteral("CREATE TABLE dbo.TbTesteMembro ( IdMembro INT NOT NULL PRIMARY KEY, "
                           "IdGrupo INT NULL, NomeGrupo VARCHAR(40) NULL, SiglaGrupo VARCHAR(5) NULL )"));
        // Group 3 is a copy of group 1, which gives the merge tests a duplicate. D'Ávila checks
        // apostrophe quoting in the generic selection.
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteGrupo VALUES ( 1, 'Alunos', 'AL' ), "
                                        "( 2, 'Professores', 'PR' ), ( 3, 'Alunos (repetido)', 'AR' ), "
                                        "( 4, 'D''Ávila', 'DA' )"));
        // Member 1, the only one loaded, starts in group 2, Professores. Both other members use
        // group 3, so a merge into group 1 must move two rows.
        m_banco.executar(
            QStringLiteral("INSERT INTO TbTesteMembro VALUES ( 1, 2, 'Professores', 'PR' ), "
                           "( 2, 3, 'Alunos (repetido)', 'AR' ), ( 3, 3, 'Alunos (repetido)', 'AR' )"));
        // The real search and merge windows become the defaults, with the object names that
        // Usuario and janela look up. The previous values are kept for cleanup.
        m_pesquisaPadrao = std::exchange(T_DmModeloDatasetPesquisa::ClasseFormPesquisaPadrao,
                                         &T_FrmModeloPesquisa::staticMetaObject);
        m_exclusaoPadrao =
            std::exchange(T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExcluirDuplicadoPadrao,
                          &T_FrmModeloExcluirDuplicado::staticMetaObject);
        if (!m_imagens)
            m_imagens = std::make_unique<TDmImagem>();

        m_membro = std::make_unique<db::DataSet>(m_banco.conexao->Conexao);
        // Only member 1 is loaded, so every field read in the tests refers to that row.
        m_membro->setSql(QStringLiteral("SELECT IdMembro, IdGrupo, NomeGrupo, SiglaGrupo FROM TbTesteMembro "
                                        "WHERE IdMembro = 1"));
        m_membro->open();
        m_dsMembro = std::make_unique<db::DataSource>(m_membro.get());
        m_tela = std::make_unique<QWidget>();
        m_tela->resize(360, 60);
        m_fra = new TFraDBEditLookup(m_tela.get());
        // Only the width is set, and the frame keeps its own height. Later tests check button
        // positions against this width.
        m_fra->setGeometry(8, 8, 340, m_fra->height());
        m_fra->LabelDescricaoCampo->setText(QStringLiteral("Grupo"));
    }

    void cleanup()
    {
        // The screen, which also owns the frame, goes first. The data source and dataset go next,
        // so the frame never outlives what it is bound to.
        m_tela.reset();
        m_dsMembro.reset();
        m_membro.reset();
        T_DmModeloDatasetPesquisa::ClasseFormPesquisaPadrao = m_pesquisaPadrao;
        T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExcluirDuplicadoPadrao = m_exclusaoPadrao;
        TDmLookupGrupo::s_conexao = nullptr;
        m_banco.conexao.reset();
        // Fails when any TDmLookupGrupo, including one the frame created, is still alive.
        QCOMPARE(TDmLookupGrupo::s_instancias, 0);
    }

    // In browse mode the edit shows the description, no button is visible and the edit spans the
    // frame minus one pixel. A key press must raise no dialog.
    void browsingShowsNoButtonsAndIgnoresKeys()
    {
        vincularCurto();
        QCOMPARE(m_fra->DBEdit->text(), QStringLiteral("Professores"));
        QVERIFY(!visivel(m_fra->SpeedButtonProcurar));
        QVERIFY(!visivel(m_fra->SpeedButtonLimpar));
        QVERIFY(!visivel(m_fra->SpeedButtonDetalhe));
        QCOMPARE(m_fra->DBEdit->width(), m_fra->width() - 1);
        Usuario usuario;
        QTest::keyClick(m_fra->DBEdit, 'a');
        QVERIFY(usuario.pedidos.isEmpty());

        m_membro->edit();
        QVERIFY(visivel(m_fra->SpeedButtonProcurar));
        QVERIFY(visivel(m_fra->SpeedButtonLimpar));
        // In edit mode the order from left to right is edit, then search, then clear.
        QVERIFY(m_fra->SpeedButtonProcurar->geometry().right() < m_fra->SpeedButtonLimpar->geometry().left());
        QVERIFY(m_fra->DBEdit->geometry().right() < m_fra->SpeedButtonProcurar->geometry().left());
        m_membro->cancel();
        QVERIFY(!visivel(m_fra->SpeedButtonProcurar));
    }

    // Each row gives a key, the text it carries, whether the search opens and the group expected
    // afterwards. Digit 1 matches no name, so the search cancels and the group stays 2. '!' and
    // '{' fall outside the accepted key range and open nothing.
    void typingOpensTheSearch_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<int>("grupo");
        QTest::newRow("letter") << int(Qt::Key_V) << "v" << true << 4;
        QTest::newRow("digit, nothing found") << int(Qt::Key_1) << "1" << true << 2;
        QTest::newRow("space") << int(Qt::Key_Space) << " " << true << 1;
        QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << true << 1;
        QTest::newRow("below zero") << int(Qt::Key_Exclam) << "!" << false << 2;
        QTest::newRow("above z") << int(Qt::Key_BraceLeft) << "{" << false << 2;
    }

    void typingOpensTheSearch()
    {
        QFETCH(int, tecla);
        QFETCH(QString, texto);
        QFETCH(bool, abre);
        QFETCH(int, grupo);
        vincularCurto();
        m_membro->edit();
        Usuario usuario;
        // The event is built by hand so that its text is exactly the row's text, for example "\r"
        // for Return.
        QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(m_fra->DBEdit, &evento);
        const QList<DialogRequest> janelas = usuario.doTipo(DialogRequest::Kind::Window);
        QCOMPARE(janelas.size(), abre ? 1 : 0);
        if (abre) {
            QCOMPARE(janelas[0].window, QStringLiteral("_FrmModeloPesquisa"));
            QCOMPARE(janelas[0].initialText, texto);
        }
        // The key, the description and the edit text must all agree with the table row for the
        // expected group.
        QCOMPARE(campo("IdGrupo")->asInteger(), grupo);
        QCOMPARE(campo("NomeGrupo")->asString(),
                 m_banco.valor(QStringLiteral("SELECT Nome FROM TbTesteGrupo WHERE IdGrupo = %1").arg(grupo))
                     .toString());
        QCOMPARE(m_fra->DBEdit->text(), campo("NomeGrupo")->asString());
    }

    // The real window, no one answering for the operator: the key that opened it stays, and the
    // operator's next keys go on after it.
    void typingGoesOnInTheSearchWindow()
    {
        vincularCurto();
        m_membro->edit();
        QString visto;
        QTimer::singleShot(0, [&visto] {
            QWidget *janela = QApplication::activeModalWidget();
            if (!janela)
                return;
            // Types into whichever widget has focus in the window, so the check also proves that
            // the search text box received focus with "v" already in it.
            QTest::keyClicks(janela->focusWidget(), QStringLiteral("is"));
            if (auto *edit = qobject_cast<QLineEdit *>(janela->focusWidget()))
                visto = edit->text();
            // Rejects the window so that the key-press call returns.
            QMetaObject::invokeMethod(janela, "reject");
        });
        QTest::keyClick(m_fra->DBEdit, Qt::Key_V);
        QCOMPARE(visto, QStringLiteral("vis"));
    }

    // The two arrays pair the member columns NomeGrupo and SiglaGrupo with the search columns Nome
    // and Sigla. The filter list travels to the module's FiltrarPesquisa.
    void searchButtonAndArraysCopySeveralFields()
    {
        TLista filtro;
        filtro.Adicionar(QStringLiteral("Filtro"), QStringLiteral("ativos"));
        m_fra->Vincular(campo("IdGrupo"), campo("NomeGrupo"), &filtro,
                        {QStringLiteral("NomeGrupo"), QStringLiteral("SiglaGrupo")},
                        {QStringLiteral("Nome"), QStringLiteral("Sigla")}, nullptr, nullptr, nullptr,
                        &TDmLookupGrupo::staticMetaObject, m_dsMembro.get());
        m_membro->edit();
        Usuario usuario;
        m_fra->SpeedButtonProcurar->click();
        // The button opens one search with empty text. Usuario then selects the first row, group
        // 1, and its Sigla "AL" is copied as well.
        QCOMPARE(usuario.pedidos.size(), 1);
        QCOMPARE(usuario.pedidos[0].initialText, QString());
        QCOMPARE(campo("IdGrupo")->asInteger(), 1);
        QCOMPARE(campo("SiglaGrupo")->asString(), QStringLiteral("AL"));
        QCOMPARE(TDmLookupGrupo::s_filtros.value(0), QStringLiteral("ativos"));

        // Arrays of different lengths (one name against none) are refused with this message.
        QCOMPARE(
            mensagemDe([&] {
                m_fra->Vincular(campo("IdGrupo"), campo("NomeGrupo"), nullptr, {QStringLiteral("NomeGrupo")},
                                {}, nullptr, nullptr, nullptr, nullptr, m_dsMembro.get());
            }),
            QStringLiteral("Os parâmtros Array_dtsOrigemFieldNameDS e Array_dtsPesquisaFieldNameDS não são "
                           "válidos."));
    }

    // The first bind fails because the detail button is visible without a detail procedure. After
    // that, with no module class, the screen's procedures run: detail receives the key field,
    // whose value is "2", and a key press calls the search procedure with the description field.
    void screenProceduresReplaceTheDefaults()
    {
        // Without a module class the screen's own search runs.
        QStringList chamadas;
        m_fra->SpeedButtonDetalhe->show();
        QCOMPARE(mensagemDe([&] { vincularCurto(); }),
                 QStringLiteral("Não foi definido a procedure de execução do SpeedButtonDetalhe."));
        m_fra->Vincular(
            campo("IdGrupo"), campo("NomeGrupo"),
            [&](db::Field *f) { chamadas << "detalhe " + f->asString(); }, nullptr,
            [&](db::Field *f) { chamadas << "pesquisa " + f->name(); }, nullptr, m_dsMembro.get());
        QVERIFY(visivel(m_fra->SpeedButtonDetalhe));
        // The detail button is flush with the frame's right edge.
        QCOMPARE(m_fra->SpeedButtonDetalhe->geometry().right(), m_fra->width() - 1);
        m_fra->SpeedButtonDetalhe->click();
        m_membro->edit();
        QTest::keyClick(m_fra->DBEdit, 'x');
        QCOMPARE(chamadas, QStringList({"detalhe 2", "pesquisa NomeGrupo"}));
    }

    // In browse mode clear does nothing, so the key stays 2. In edit mode it nulls both fields and
    // empties the edit. When a clear procedure is given, only that procedure runs, it receives the
    // description field, and the key is kept.
    void clearEmptiesKeyAndDescriptionOrRunsTheProcedure()
    {
        vincularCurto();
        m_fra->SpeedButtonLimpar->click();
        QCOMPARE(campo("IdGrupo")->asInteger(), 2);
        m_membro->edit();
        m_fra->SpeedButtonLimpar->click();
        QVERIFY(campo("IdGrupo")->isNull());
        QVERIFY(campo("NomeGrupo")->isNull());
        QCOMPARE(m_fra->DBEdit->text(), QString());
        m_membro->cancel();

        QStringList limpos;
        vincularCurto([&](db::Field *f) { limpos << f->name(); });
        m_membro->edit();
        m_fra->SpeedButtonLimpar->click();
        QCOMPARE(limpos, QStringList{QStringLiteral("NomeGrupo")});
        QCOMPARE(campo("IdGrupo")->asInteger(), 2);
    }

    void listModeOffersEveryRow()
    {
        QString valores;
        // Builds rows 10 to 69, with a comma before every row except the first. Added to the four
        // groups from init, this gives 64 rows.
        for (int i = 10; i < 70; ++i)
            valores += QStringLiteral("%1( %2, 'Turma %2', NULL )").arg(valores.isEmpty() ? "" : ", ").arg(i);
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteGrupo VALUES ") + valores);
        // In list mode the list module exists only while the dataset is being edited. It is
        // created on edit and dropped again on post.
        m_fra->VincularLista(campo("IdGrupo"), campo("NomeGrupo"), nullptr, &TDmLookupGrupo::staticMetaObject,
                             m_dsMembro.get());
        QVERIFY(!m_fra->ModuloLista());
        QVERIFY(!visivel(m_fra->DBLookupComboBox));
        m_membro->edit();
        QVERIFY(m_fra->ModuloLista());
        QVERIFY(visivel(m_fra->DBLookupComboBox));
        QVERIFY(!visivel(m_fra->DBEdit));
        QVERIFY(!visivel(m_fra->SpeedButtonProcurar));
        QCOMPARE(m_fra->DBLookupComboBox->count(), 64);
        QCOMPARE(m_fra->DBLookupComboBox->currentText(), QStringLiteral("Professores"));
        // Index 63 is the last of the 64 rows, ordered by IdGrupo, which is group 69.
        emit m_fra->DBLookupComboBox->activated(63);
        QCOMPARE(campo("IdGrupo")->asInteger(), 69);
        QCOMPARE(campo("NomeGrupo")->asString(), QStringLiteral("Turma 69"));

        // Selecionar finds a row by its key. Key 99 does not exist, so the message is raised and
        // the previous choice, 3, stays.
        m_fra->Selecionar(3);
        QCOMPARE(campo("NomeGrupo")->asString(), QStringLiteral("Alunos (repetido)"));
        QCOMPARE(mensagemDe([&] { m_fra->Selecionar(99); }), QStringLiteral("Registro não encontrado"));
        QCOMPARE(campo("IdGrupo")->asInteger(), 3);
        m_membro->post();
        QVERIFY(!m_fra->ModuloLista());
        QVERIFY(visivel(m_fra->DBEdit));
        QCOMPARE(m_fra->DBEdit->text(), QStringLiteral("Alunos (repetido)"));
    }

    // The second bind replaces the first. An empty detail procedure is enough to make the detail
    // button visible. The capture is saved only as an image file.
    void looksRight()
    {
        // Bound again, as a screen that changes its mind would.
        vincularCurto();
        m_fra->SpeedButtonDetalhe->show();
        m_fra->Vincular(
            campo("IdGrupo"), campo("NomeGrupo"), [](db::Field *) {}, nullptr, nullptr,
            &TDmLookupGrupo::staticMetaObject, m_dsMembro.get());
        m_membro->edit();
        QVERIFY(visivel(m_fra->SpeedButtonProcurar));
        QVERIFY(visivel(m_fra->SpeedButtonLimpar));
        QVERIFY(visivel(m_fra->SpeedButtonDetalhe));
        m_tela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tela.get()));
        QVERIFY(!testlib::salvarCaptura(m_tela->grab(), QStringLiteral("fradbeditlookup.png")).isEmpty());
        m_membro->cancel();
    }

    // --- duplicate merge -------------------------------------------------------------------------

    void mergeThroughTheWindow_data()
    {
        // escolha is the text typed into the receiving frame. A leading '=' selects that key
        // directly, and an empty value chooses nothing. digitado is the text answered in the
        // confirmation box.
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("transferido");
        QTest::newRow("confirmed") << "a"
                                   << "3"
                                   << "" << true;
        // Typing " 3" instead of "3" confirms nothing, and no message appears.
        QTest::newRow("leading blank") << "a"
                                       << " 3"
                                       << "" << false;
        QTest::newRow("nothing chosen") << ""
                                        << "3"
                                        << "Não foi selecionado o registro que receberá os dados." << false;
        QTest::newRow("itself") << "=3"
                                << "3"
                                << "Não é possível excluir pois os dois registros são iguais." << false;
    }

    // The module is loaded on group 3 and then asked to merge it. The hand reads the window's
    // title, label and removal text, makes the choice and clicks confirm.
    void mergeThroughTheWindow()
    {
        QFETCH(QString, escolha);
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(bool, transferido);
        TDmLookupGrupo dm(nullptr);
        dm.Filtrar(QStringLiteral("WHERE g.IdGrupo = 3"));
        dm.dts->open();
        Usuario usuario;
        usuario.digitado = digitado;
        QString titulo, rotulo, excluir, receber;
        usuario.mao = [&](const DialogRequest &r) {
            auto *w = janela<T_FrmModeloExcluirDuplicado>(r.window);
            titulo = w->windowTitle();
            rotulo = w->FraReceber->LabelDescricaoCampo->text();
            excluir = w->EditExcluir->text();
            if (escolha.startsWith(QLatin1Char('=')))
                w->FraReceber->Selecionar(escolha.mid(1).toInt());
            else if (!escolha.isEmpty())
                QTest::keyClicks(w->FraReceber->DBEdit, escolha);
            receber = w->FraReceber->DBEdit->text();
            // Typing "a" opens the search. Usuario picks its first hit, and Alunos, group 1, is
            // expected to receive the data.
            if (escolha == QLatin1String("a"))
                testlib::salvarCaptura(w->grab(), QStringLiteral("excluirduplicado.png"));
            w->btnConfirmar->click();
            return DialogAnswer::fechar();
        };
        QCOMPARE(mensagemDe([&] { dm.ExcluirDuplicado(); }), mensagem);
        QCOMPARE(titulo, QStringLiteral("Excluir registro duplicado - Grupo"));
        QCOMPARE(rotulo, QStringLiteral("Nome"));
        QCOMPARE(excluir, QStringLiteral("Alunos (repetido)"));
        QCOMPARE(receber, escolha == QLatin1String("a")    ? QStringLiteral("Alunos")
                          : escolha == QLatin1String("=3") ? QStringLiteral("Alunos (repetido)")
                                                           : QString());
        const QList<DialogRequest> entradas = usuario.doTipo(DialogRequest::Kind::Input);
        // The confirmation box is asked only when the choice itself raised no error.
        QCOMPARE(entradas.size(), mensagem.isEmpty() ? 1 : 0);
        if (!entradas.isEmpty()) {
            QCOMPARE(entradas[0].title, QStringLiteral("Confirmação"));
            QCOMPARE(entradas[0].text,
                     T_DmModeloDatasetPesquisaExcluirDuplicado::TextoConfirmacao(
                         QStringLiteral("Alunos (repetido)"), QStringLiteral("Alunos"), QStringLiteral("3")));
        }
        // Errors come back through mensagemDe, never as message requests to the dialog service.
        QCOMPARE(usuario.doTipo(DialogRequest::Kind::Message).size(), 0);
        // After a confirmed merge group 3 is gone and group 1 holds both former members. Otherwise
        // nothing in the database changed.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteGrupo WHERE IdGrupo = 3")),
                 transferido ? 0 : 1);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteMembro WHERE IdGrupo = 1")),
                 transferido ? 2 : 0);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdGrupo"))->asInteger(), transferido ? 1 : 3);
        // The merge window must be gone after confirming, whatever the outcome.
        QVERIFY(!janela<T_FrmModeloExcluirDuplicado>(QStringLiteral("_FrmModeloExcluirDuplicado")));
    }

    // --- generic selection -----------------------------------------------------------------------

    void genericSelection_data()
    {
        // The first column of the SQL gives the values and the second gives the labels. The result
        // is the values in parentheses, then "###", then the labels joined by commas with "e"
        // before the last one.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QList<int>>("marcar");
        QTest::addColumn<QList<int>>("preMarcados");
        QTest::addColumn<QString>("resultado");
        const QString grupos = QStringLiteral("SELECT IdGrupo, Nome FROM TbTesteGrupo ORDER BY IdGrupo");
        QTest::newRow("three") << grupos << "" << QList<int>{0, 1, 3} << QList<int>{}
                               << "( 1, 2, 4 ) ### Alunos, Professores e D'Ávila";
        QTest::newRow("one") << QStringLiteral("SELECT 5 AS Id, 'X' AS Nome") << "" << QList<int>{0}
                             << QList<int>{} << "( 5 ) ### X";
        // Text values are quoted and their apostrophes doubled, so D'Ávila becomes 'D''Ávila'.
        QTest::newRow("texts quoted")
            << QStringLiteral("SELECT Nome, Sigla FROM TbTesteGrupo ORDER BY IdGrupo") << ""
            << QList<int>{0, 3} << QList<int>{} << "( 'Alunos', 'D''Ávila' ) ### AL e DA";
        // A previous result pre-checks the rows whose values appear in it. ( 1, 4 ) checks rows 0
        // and 3, but with ( 4, 1 ) only row 3 comes back checked.
        QTest::newRow("previous in order")
            << grupos << "( 1, 4 )" << QList<int>{} << QList<int>{0, 3} << "( 1, 4 ) ### Alunos e D'Ávila";
        QTest::newRow("previous out of order")
            << grupos << "( 4, 1 )" << QList<int>{} << QList<int>{3} << "( 4 ) ### D'Ávila";
        // ( '1' ) checks nothing, and with nothing checked the form gives no result.
        QTest::newRow("nothing checked") << grupos << "( '1' )" << QList<int>{} << QList<int>{} << "";
    }

    void genericSelection()
    {
        QFETCH(QString, sql);
        QFETCH(QString, anterior);
        QFETCH(QList<int>, marcar);
        QFETCH(QList<int>, preMarcados);
        QFETCH(QString, resultado);
        TFrmPesquisaGenerica form(nullptr, m_banco.conexao->Conexao);
        form.SQL = sql;
        form.ResultadoAnterior = anterior;
        Usuario usuario;
        QList<int> vistos;
        // Records which rows were already checked when the window opened, checks the requested
        // rows and presses Selecionar.
        usuario.mao = [&](const DialogRequest &) {
            for (int i = 0; i < form.CheckListBox->count(); ++i) {
                if (form.CheckListBox->item(i)->checkState() == Qt::Checked)
                    vistos << i;
            }
            for (int i : marcar)
                form.CheckListBox->item(i)->setCheckState(Qt::Checked);
            if (marcar.size() == 3)
                testlib::salvarCaptura(form.grab(), QStringLiteral("pesquisagenerica.png"));
            form.btnSelecionar->click();
            return DialogAnswer::fechar();
        };
        const int modal = form.Executar();
        QCOMPARE(vistos, preMarcados);
        QCOMPARE(form.windowTitle(), QStringLiteral("Pesquisa"));
        // A result means mrOk. No result means mrCancel plus a single "Selecione ao menos um
        // item." warning.
        QCOMPARE(modal, resultado.isEmpty() ? int(mrCancel) : int(mrOk));
        QCOMPARE(form.Resultado(), resultado);
        const QList<DialogRequest> mensagens = usuario.doTipo(DialogRequest::Kind::Message);
        QCOMPARE(mensagens.size(), resultado.isEmpty() ? 1 : 0);
        if (resultado.isEmpty()) {
            QCOMPARE(mensagens[0].text, QStringLiteral("Selecione ao menos um item."));
            QCOMPARE(mensagens[0].title, QStringLiteral("ATENÇÃO"));
        }
    }

    void genericSelectionRefusesABadStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensagem");
        // A single-column statement is refused before any window opens. A column the server
        // rejects produces the same prefix followed by the server's text.
        QTest::newRow("one column") << "SELECT IdGrupo FROM TbTesteGrupo"
                                    << "Erro na instrução SQL: \r\nNão é possível criar lista com mais de "
                                       "dois campo definido no select.";
        QTest::newRow("server error") << "SELECT Nada FROM TbTesteGrupo"
                                      << "Erro na instrução SQL: \r\n";
    }

    void genericSelectionRefusesABadStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mensagem);
        TFrmPesquisaGenerica form(nullptr, m_banco.conexao->Conexao);
        form.SQL = sql;
        Usuario usuario;
        const QString erro = mensagemDe([&] { form.Executar(); });
        // The error must start with the expected text and be longer than 24 characters. No dialog
        // may have been requested.
        QVERIFY2(erro.startsWith(mensagem) && erro.size() > 24, qPrintable(erro));
        QVERIFY(usuario.pedidos.isEmpty());
    }
};

VALTRIX_TEST(TestFraDBEditLookup)
#include "tst_FraDBEditLookup.moc"
