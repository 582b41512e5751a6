/*
 * Drives the register and search base forms through the customer-type screen declared in
 * tst_FormModeloTeste.h, pressing keys as an operator would and checking dataset states, row
 * counts in TbClienteTipo, recorded dialogs and the station INI. Each slot gets a fresh Ambiente:
 * init opens the demo database and a new program folder, and cleanup closes them, so every test
 * starts from the same five rows and an empty INI. Answers to the questions a step will ask are
 * queued in order with m_amb.dialogos->clicar before that step runs. Errors raised by a key come
 * back as text from tecla, so a refused action is checked by comparing strings rather than ending
 * the test.
 */
#include "TestMain.h"

#include "tst_FormModeloTeste.h"

#include "Comum/IniArquivo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

using namespace formteste;

// QtTest calls init before and cleanup after every slot, and again for each data row, so m_amb is
// reopened for every case.
class TestFormModelo : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // Reads the saved value from the Formulario_Persistencia section of the station INI, with an
    // empty default when the key is missing. The position tests use it to see what closing a
    // window wrote.
    QString iniPosicao(const QString &chave) const
    {
        return IniArquivo(ArquivoIniEstacao())
            .lerTexto(QStringLiteral("Formulario_Persistencia"), chave, QString());
    }

    // Name on the current record of the module's list dataset. Tests use it after saves, cancels
    // and searches to see which row the cursor is on.
    static QString nomeAtual(T_DmModeloDataset *dm)
    {
        return dm->dts->fieldByName(QStringLiteral("NomeClienteTipo"))->asString();
    }

    // Presses a key on the focused control of the window; the message of what it raised, or empty.
    static QString tecla(QWidget *janela, Qt::Key key, const QString &texto = QString())
    {
        // The key goes to the control that holds focus inside the window, or to the window itself
        // when nothing has focus yet, so shortcuts land where an operator's key would.
        QWidget *alvo = janela->focusWidget() ? janela->focusWidget() : janela;
        // Text is typed before the key. For example, tecla(form, Key_F6, "Pais") first overwrites
        // the selected name and then cancels.
        return erroDe([&] {
            if (!texto.isEmpty())
                QTest::keyClicks(alvo, texto);
            QTest::keyClick(alvo, key);
        });
    }

private slots:
    // abrir returns an empty string on success and the reason otherwise.
    void init() { DEMO_OU_FALHAR(m_amb.abrir()); }
    // Runs after every slot, so the next init builds a new database, folder and dialog recorder.
    void cleanup() { m_amb.fechar(); }

    // --- the register window, from the keyboard ----------------------------------------------------

    void insertWithF2SavesWithF5()
    {
        // F2 starts an insert and F5 posts it. The count below checks both the name and id 6, the
        // id the insert command's NextId is expected to give after the five starting rows.
        TFrmTesteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(tecla(&form, Qt::Key_F2), QString());
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Insert);
        // Focus is expected on edtNomeClienteTipo, the control passed to Inicializar for this
        // page's toolbar.
        QCOMPARE(form.focusWidget(), form.edtNomeClienteTipo);
        QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("Visitante"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE NomeClienteTipo = 'Visitante' AND IdClienteTipo = 6")),
                 1);
        QCOMPARE(nomeAtual(form.dm), QStringLiteral("Visitante"));
    }

    // Posting an empty insert must fail with the required-field message, which is built from the
    // display label set in declararTipo. The dataset must stay in Insert, and the table must keep
    // its five rows.
    void requiredFieldMessage()
    {
        TFrmTesteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        tecla(&form, Qt::Key_F2);
        QCOMPARE(tecla(&form, Qt::Key_F5),
                 QStringLiteral("O campo Nome do tipo de cliente não foi informado.\r\n"));
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Insert);
        QCOMPARE(m_amb.contar(QString()), 5);
    }

    // F4 edits record 2, the typed text replaces the name, and F6 discards it. The cursor must
    // still show the stored name, and no row named Pais may reach the table.
    void cancelWithF6()
    {
        TFrmTesteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.dm->dts->setRecNo(2);
        QCOMPARE(tecla(&form, Qt::Key_F4), QString());
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Edit);
        // selectAll makes the typed text replace the name instead of being appended to it.
        form.edtNomeClienteTipo->setFocus();
        form.edtNomeClienteTipo->selectAll();
        QCOMPARE(tecla(&form, Qt::Key_F6, QStringLiteral("Pais")), QString());
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
        QCOMPARE(nomeAtual(form.dm), QStringLiteral("Responsável"));
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE NomeClienteTipo = 'Pais'")), 0);
    }

    void keysByCaptionPrefix()
    {
        TFrmTesteTipo form;
        form.show();
        // A screen's own command answers the key its caption names; a disabled one does not run.
        int vezes = 0;
        // The text before the dash, F7, is the key that ExecutarAcaoPorTecla matches against this
        // caption.
        form.ToolbarClienteTipo->actCustom1->setText(QStringLiteral("F7-Exportar"));
        form.ToolbarClienteTipo->DefinirPermissaoCustom(1, -1, 0);
        form.ToolbarClienteTipo->OrganizarBotoes();
        connect(form.ToolbarClienteTipo->actCustom1, &QAction::triggered, &form, [&] { ++vezes; });
        QVERIFY(form.ExecutarAcaoPorTecla(QStringLiteral("F7")));
        QCOMPARE(vezes, 1);
        form.ToolbarClienteTipo->actCustom1->setEnabled(false);
        QVERIFY(!form.ExecutarAcaoPorTecla(QStringLiteral("F7")));
        QCOMPARE(vezes, 1);
        // Keys reach only the toolbars of the current page.
        QVERIFY(!form.ExecutarAcaoPorTecla(QStringLiteral("F11")));
        // On the Consulta page, F2 inserts into dmConsulta and leaves dm browsing, because only
        // that page's toolbar hears the key.
        form.PageControlCadastro->setCurrentWidget(form.TabSheetConsulta);
        tecla(&form, Qt::Key_F2);
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
        QCOMPARE(form.dmConsulta->dts->state(), db::DataSet::State::Insert);
    }

    // With nothing pending, Escape hides the window, and the register's dataset ends closed.
    void escapeCloses()
    {
        TFrmTesteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        tecla(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.dm->dts->isActive());
    }

    // With an unsaved insert, both changing page and Escape must ask first. Each Cancelar answer
    // keeps things as they are, and two questions are recorded, the last titled Confirmação.
    void leavingProtection()
    {
        TFrmTesteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        tecla(&form, Qt::Key_F2);
        form.dm->dts->fieldByName(QStringLiteral("NomeClienteTipo"))->setValue(QStringLiteral("Visitante"));

        // Staying: the page and the window remain.
        m_amb.dialogos->clicar(QStringLiteral("  Cancelar  "));
        form.PageControlCadastro->setCurrentWidget(form.TabSheetConsulta);
        // The page change is undone after the answer, so the register page stays current.
        QCOMPARE(form.PageControlCadastro->currentWidget(), form.TabSheetCadastro);
        m_amb.dialogos->clicar(QStringLiteral("  Cancelar  "));
        tecla(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(m_amb.dialogos->count(), 2);
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Confirmação"));

        // Saving and leaving.
        m_amb.dialogos->clicar(QStringLiteral("  Confirmar e sair  "));
        // close() asks the same question. The queued Confirmar e sair answer posts the insert
        // before the window hides, so the row is found afterwards.
        form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE NomeClienteTipo = 'Visitante'")), 1);
    }

    // A sixth row with no references is added so it can be deleted. The first F3 is answered Não
    // and the row stays; the second is answered Sim and removes it.
    void delete_()
    {
        m_amb.banco.executar(QStringLiteral("INSERT INTO TbClienteTipo VALUES ( 6, 'Visitante', 0, 0 )"));
        TFrmTesteTipo form;
        form.show();
        QVERIFY(form.dm->dts->locate(QStringLiteral("IdClienteTipo"), 6));
        m_amb.dialogos->clicar(QStringLiteral("Não"));
        tecla(&form, Qt::Key_F3);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Confirma a exclusão?"));
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Mensagem de confirmação"));
        QCOMPARE(m_amb.contar(QString()), 6);
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(tecla(&form, Qt::Key_F3), QString());
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE IdClienteTipo = 6")), 0);
        // The open list no longer holds the deleted row, so five remain.
        QCOMPARE(form.dm->dts->recordCount(), 5);
    }

    void deleteReferenced()
    {
        // A module that can merge duplicates offers the replacement.
        TFrmTesteTipo form;
        form.show();
        QVERIFY(form.dm->dts->locate(QStringLiteral("IdClienteTipo"), 1));
        // Answers are used in order: Sim confirms the deletion, then Não declines the replacement
        // offered for a referenced row, so row 1 stays.
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        m_amb.dialogos->clicar(QStringLiteral("Não"));
        QCOMPARE(tecla(&form, Qt::Key_F3), QString());
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral(
                     "Não é possível excluir o registro porque o mesmo possui informações vinculadas.\r\n"
                     "Deseja substituí-lo por outro?"));
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE IdClienteTipo = 1")), 1);

        // A plain entity hands the server's message on to the error handler.
        TFrmTesteTipo simples(nullptr, new TDmTesteTipoSimples);
        // The constructor stores a given module without parenting it, so the window is made its
        // parent here and deletes it with itself.
        simples.dm->setParent(&simples);
        simples.show();
        QVERIFY(simples.dm->dts->locate(QStringLiteral("IdClienteTipo"), 1));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QVERIFY(tecla(&simples, Qt::Key_F3).contains(QLatin1String("REFERENCE constraint")));
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE IdClienteTipo = 1")), 1);
    }

    // --- permissions per page ----------------------------------------------------------------------

    void permissions_data()
    {
        // Access level per page. The checks below treat 0 as hidden, 1 as read only, and 2 as also
        // showing the editing actions.
        QTest::addColumn<int>("cadastro");
        QTest::addColumn<int>("consulta");
        QTest::newRow("gravacao e leitura") << 2 << 1;
        QTest::newRow("leitura e nada") << 1 << 0;
        QTest::newRow("nada e gravacao") << 0 << 2;
        QTest::newRow("nada") << 0 << 0;
    }

    void permissions()
    {
        QFETCH(int, cadastro);
        QFETCH(int, consulta);
        // Levels are set before the window is created, so the new form applies them.
        Ambiente::niveis({{FuncionalidadeCadastro, cadastro}, {FuncionalidadeConsulta, consulta}});
        TFrmTesteTipo form;
        form.show();
        // Index i follows the tab order from the constructor: tab 0 is the register page and tab 1
        // the Consulta page.
        const QList<QPair<int, T_FrmModeloCadastroToolbar *>> paginas = {{cadastro, form.ToolbarClienteTipo},
                                                                         {consulta, form.ToolbarConsulta}};
        for (int i = 0; i < 2; ++i) {
            const auto &[nivel, toolbar] = paginas[i];
            QCOMPARE(form.PageControlCadastro->isTabVisible(i), nivel > 0);
            for (QAction *a : {toolbar->actDataSetInsert, toolbar->actDataSetDelete, toolbar->actDataSetEdit,
                               toolbar->actDataSetPost, toolbar->actDataSetCancel})
                QCOMPARE(a->isVisible(), nivel > 1);
            // Refresh stays visible on every page at any level, even 0.
            QVERIFY(toolbar->actAtualizar->isVisible());
        }
        // With no page allowed, the tab control hides and lblMensagem explains why. Otherwise the
        // current tab must be one of the visible ones.
        const bool nenhuma = cadastro == 0 && consulta == 0;
        QCOMPARE(form.PageControlCadastro->isVisible(), !nenhuma);
        QCOMPARE(form.lblMensagem->isVisible(), nenhuma);
        if (nenhuma)
            QCOMPARE(form.lblMensagem->text(),
                     QStringLiteral("Você não tem permissão para acessar as informações deste formulário."));
        else
            QVERIFY(form.PageControlCadastro->isTabVisible(form.PageControlCadastro->currentIndex()));
        // Where the operator may only read, neither F2 nor typing starts an edit: every data source
        // of a page that may not be written stops editing by itself.
        for (db::DataSource *fonte : form.findChildren<db::DataSource *>()) {
            if (fonte->dataSet() == form.dm->dts)
                QCOMPARE(fonte->autoEdit(), cadastro > 1);
            else if (fonte->dataSet() == form.dmConsulta->dts)
                QCOMPARE(fonte->autoEdit(), consulta > 1);
        }
        // At level 1, neither F2 nor typing in the name edit may leave the dataset in any state
        // but Browse.
        if (cadastro == 1) {
            tecla(&form, Qt::Key_F2);
            QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
            form.edtNomeClienteTipo->setFocus();
            QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("x"));
            QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
        }
    }

    // Switching between child windows of the main window runs the activation work: the insertion in
    // progress gets the focus back.
    void mdiActivation()
    {
        QMdiArea area;
        // addSubWindow reparents each form into a subwindow of the area, so destroying the area
        // deletes both forms.
        auto *primeiro = new TFrmTesteTipo;
        auto *segundo = new TFrmTesteTipo;
        QMdiSubWindow *sub1 = area.addSubWindow(primeiro);
        QMdiSubWindow *sub2 = area.addSubWindow(segundo);
        area.resize(1200, 800);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        area.setActiveSubWindow(sub1);
        tecla(primeiro, Qt::Key_F2);
        QCOMPARE(primeiro->dm->dts->state(), db::DataSet::State::Insert);
        // Focus is moved to the grid before leaving, so getting the edit back on return must come
        // from activation, not from focus the window kept.
        primeiro->grdClienteTipo->setFocus();
        area.setActiveSubWindow(sub2);
        QVERIFY(!primeiro->isAncestorOf(QApplication::focusWidget()));
        area.setActiveSubWindow(sub1);
        QCOMPARE(QApplication::focusWidget(), primeiro->edtNomeClienteTipo);
        // The insert is cancelled so that tearing down the area does not meet a pending record.
        primeiro->dm->dts->cancel();
    }

    // actRelatorios is kept only on pages the operator may read. It stays at level 1 on the
    // register and is hidden at level 0 on Consulta, even though both were shown by hand first.
    void relatoriosNeedReading()
    {
        Ambiente::niveis({{FuncionalidadeCadastro, 1}, {FuncionalidadeConsulta, 0}});
        TFrmTesteTipo form;
        form.ToolbarConsulta->actRelatorios->setVisible(true);
        form.ToolbarClienteTipo->actRelatorios->setVisible(true);
        form.AplicarPermissoes();
        QVERIFY(form.ToolbarClienteTipo->actRelatorios->isVisible());
        QVERIFY(!form.ToolbarConsulta->actRelatorios->isVisible());
    }

    // A third page whose toolbar never got Inicializar has no functionality. AplicarPermissoes
    // must hide that tab (index 2) and name the toolbar in lblMensagem.
    void toolbarWithoutFunctionality()
    {
        TFrmTesteTipo form;
        auto *pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("TabSheetExtra"));
        auto *toolbar = new T_FrmModeloCadastroToolbar(pagina);
        toolbar->setObjectName(QStringLiteral("ToolbarExtra"));
        form.PageControlCadastro->addTab(pagina, QStringLiteral("Extra"));
        form.AplicarPermissoes();
        QVERIFY(!form.PageControlCadastro->isTabVisible(2));
        QCOMPARE(form.lblMensagem->text(), QStringLiteral("Atribua a propriedade IdFuncionalidade à toolbar "
                                                          "'ToolbarExtra'."));
    }

    // --- position memory and caption --------------------------------------------------------------

    void positionClampedToScreen_data()
    {
        // The INI key written before the window opens. Both the qualified class name and the plain
        // object name are expected to be read.
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QPoint>("esperado"); // (-1, -1): the far corner; (-2, -2): where it was put
        QTest::newRow("dentro") << "formteste::TFrmTesteTipo_Posicao"
                                << "20,30" << QPoint(20, 30);
        // A point past the screen is pulled back to the far corner that the test computes below.
        QTest::newRow("fora") << "formteste::TFrmTesteTipo_Posicao"
                              << "5000,4000" << QPoint(-1, -1);
        QTest::newRow("negativo") << "formteste::TFrmTesteTipo_Posicao"
                                  << "-50,-9" << QPoint(0, 0);
        QTest::newRow("pelo nome") << "FrmTesteTipo_Posicao"
                                   << "40,50" << QPoint(40, 50);
        // Malformed values, with no comma or not a number, are ignored, so the window keeps the
        // position given by move.
        QTest::newRow("sem virgula") << "formteste::TFrmTesteTipo_Posicao"
                                     << "40" << QPoint(-2, -2);
        QTest::newRow("texto") << "formteste::TFrmTesteTipo_Posicao"
                               << "a,10" << QPoint(-2, -2);
    }

    void positionClampedToScreen()
    {
        QFETCH(QString, chave);
        QFETCH(QString, gravado);
        QFETCH(QPoint, esperado);
        GravarIniTexto(QStringLiteral("Formulario_Persistencia"), chave, gravado);
        TFrmTesteTipo form;
        // This move supplies the fallback position that an unreadable saved value leaves in place.
        form.move(77, 66);
        form.show();
        const QSize tela = form.screen()->geometry().size();
        const QSize janela = form.frameGeometry().size();
        QPoint p = esperado;
        // The far corner leaves 15 pixels at the right and 160 at the bottom and never goes below
        // zero. For example, a 1920x1080 screen and a 636x460 frame give (1269, 460).
        if (esperado == QPoint(-1, -1))
            p = QPoint(std::max(0, tela.width() - janela.width() - 15),
                       std::max(0, tela.height() - janela.height() - 160));
        else if (esperado == QPoint(-2, -2))
            p = QPoint(77, 66);
        QCOMPARE(form.pos(), p);

        // Whichever key was read, closing writes x,y under the qualified key.
        form.move(12, 34);
        form.close();
        QCOMPARE(iniPosicao(QStringLiteral("formteste::TFrmTesteTipo_Posicao")), QStringLiteral("12,34"));
    }

    // With PersistirPosicao off, closing writes no key, so the read returns the empty default.
    void positionMemoryOff()
    {
        TFrmTesteTipo form;
        form.PersistirPosicao = false;
        form.show();
        form.close();
        QCOMPARE(iniPosicao(QStringLiteral("formteste::TFrmTesteTipo_Posicao")), QString());
    }

    void supportCaption_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("legenda");
        QTest::newRow("suporte") << "suporte"
                                 << "Cadastro de tipos de cliente (FrmTesteTipo)";
        QTest::newRow("operador") << "maria"
                                  << "Cadastro de tipos de cliente";
    }

    void supportCaption()
    {
        QFETCH(QString, login);
        QFETCH(QString, legenda);
        // LoginAtual is replaced only for this test; Ambiente::fechar and abrir both call
        // TServicosFormulario::restaurar.
        TServicosFormulario::atual().LoginAtual = [login] { return login; };
        TFrmTesteTipo form;
        // Showing a second time checks that the form name is added to the caption once, not again
        // on each show.
        form.show();
        form.hide();
        form.show();
        QCOMPARE(form.windowTitle(), legenda);
    }

    // Ctrl+Delete in the grid must neither ask about a record nor delete one: no dialog is
    // recorded and all five rows remain.
    void ctrlDeleteInGridSwallowed()
    {
        TFrmTesteTipo form;
        form.show();
        QTest::keyClick(form.grdClienteTipo, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_amb.dialogos->count(), 0);
        QCOMPARE(form.dm->dts->recordCount(), 5);
    }

    void audit()
    {
        TFrmTesteTipo form;
        QString visto;
        // The stub stands in for the auditing service and records owner, caption, tables and keys,
        // joined as caption|tables|keys.
        TServicosFormulario::atual().AbrirAuditoria = [&](QWidget *dono, const QString &legenda,
                                                          const QStringList &tabelas,
                                                          const QStringList &chaves) {
            QCOMPARE(dono, &form);
            visto = legenda + QLatin1Char('|') + tabelas.join(QLatin1Char(',')) + QLatin1Char('|') +
                    chaves.join(QLatin1Char(','));
        };
        form.AbrirAuditoria(QStringLiteral("Aluno"), {QStringLiteral("TbClienteTipo")},
                            {QStringLiteral("1")});
        QCOMPARE(visto, QStringLiteral("Aluno|TbClienteTipo|1"));
    }

    // --- search window -----------------------------------------------------------------------------

    void searchWindow()
    {
        TDmTesteTipo dm;
        T_FrmModeloPesquisa form(&dm);
        // The caption and the prompt come from RegistrarPesquisaRapida in
        // ConfigurarPesquisaRapida, with (F9) added to the prompt.
        QCOMPARE(form.windowTitle(), QStringLiteral("Pesquisar no tipo de cliente"));
        QCOMPARE(form.lblPesquisa->text(), QStringLiteral("Informe o nome do tipo de cliente (F9)"));
        QVERIFY(!form.btnInserir->isHidden());
        // Typing starts a 500 ms timer instead of filtering on each key, so recordCount still
        // shows all five rows right after typing.
        QCOMPARE(form.TimerPesquisa->interval(), 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(dm.dtsPesquisa->recordCount(), 5);
        // Typing waits for the timer.
        QTest::keyClicks(form.edtPesquisa, QStringLiteral("ped"));
        QVERIFY(form.TimerPesquisa->isActive());
        QCOMPARE(dm.dtsPesquisa->recordCount(), 5);
        // Calling the timer slot directly runs the filter without waiting. ped is wrapped by
        // FiltrarPesquisa into LIKE '%ped%', which matches one name.
        form.TimerPesquisaTimer();
        QCOMPARE(dm.dtsPesquisa->recordCount(), 1);
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("NomeClienteTipo"))->asString(),
                 QStringLiteral("Coordenação pedagógica"));
    }

    void enterWithinDelay_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("timerDisparou");
        QTest::addColumn<bool>("escolhido");
        QTest::addColumn<QString>("atual");
        // Enter before the timer fires chooses only when the typed text alone leaves one match. r
        // matches several names, so it is not chosen until the filter has run, and then Enter
        // takes the current row. xyz matches nothing and never closes.
        QTest::newRow("um resultado") << "Secre" << false << true << "Secretaria";
        QTest::newRow("varios") << "r" << false << false << "";
        QTest::newRow("depois do timer") << "r" << true << true << "Coordenação pedagógica";
        QTest::newRow("nenhum") << "xyz" << true << false << "";
    }

    void enterWithinDelay()
    {
        QFETCH(QString, texto);
        QFETCH(bool, timerDisparou);
        QFETCH(bool, escolhido);
        QFETCH(QString, atual);
        TDmTesteTipo dm;
        T_FrmModeloPesquisa form(&dm);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.edtPesquisa, texto);
        if (timerDisparou)
            form.TimerPesquisaTimer();
        QTest::keyClick(form.edtPesquisa, Qt::Key_Return);
        // A choice closes the dialog as Accepted. Otherwise the dialog stays open.
        QCOMPARE(form.result() == QDialog::Accepted, escolhido);
        QCOMPARE(form.isVisible(), !escolhido);
        // Enter also stops a pending timer in every case.
        QVERIFY(!form.TimerPesquisa->isActive());
        if (escolhido)
            QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("NomeClienteTipo"))->asString(), atual);
    }

    void searchKeys()
    {
        TDmTesteTipo dm;
        T_FrmModeloPesquisa form(&dm);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Arrow and page keys typed in the edit move the result cursor. Two Downs from record 1
        // reach 3, PageDown reaches 5, the last of these five rows, and PageUp returns to 1.
        QTest::keyClick(form.edtPesquisa, Qt::Key_Down);
        QTest::keyClick(form.edtPesquisa, Qt::Key_Down);
        QCOMPARE(dm.dtsPesquisa->recNo(), 3);
        QTest::keyClick(form.edtPesquisa, Qt::Key_Up);
        QCOMPARE(dm.dtsPesquisa->recNo(), 2);
        QTest::keyClick(form.edtPesquisa, Qt::Key_PageDown);
        QCOMPARE(dm.dtsPesquisa->recNo(), 5);
        QTest::keyClick(form.edtPesquisa, Qt::Key_PageUp);
        QCOMPARE(dm.dtsPesquisa->recNo(), 1);
        form.grdPesquisa->setFocus();
        // F9 from the grid brings focus back to the search edit, and Escape then closes as
        // Rejected.
        QTest::keyClick(form.grdPesquisa, Qt::Key_F9);
        QCOMPARE(form.focusWidget(), form.edtPesquisa);
        QTest::keyClick(form.edtPesquisa, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void executarPesquisaFromToolbar()
    {
        TFrmTesteTipo form;
        // actLocalizar is shown by hand so that F9 finds a visible action on this page.
        form.ToolbarClienteTipo->actLocalizar->setVisible(true);
        form.show();
        // The test stands in for the user: types in the search window and presses Enter.
        DialogService::setAnswerer([](const DialogRequest &r) {
            // The search window is looked for as the active modal widget, then as a visible
            // top-level whose object name matches the request, then as any live search window.
            auto *janela = qobject_cast<T_FrmModeloPesquisa *>(QApplication::activeModalWidget());
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!janela && w->objectName() == r.window && w->isVisible())
                    janela = qobject_cast<T_FrmModeloPesquisa *>(w);
            if (!janela) {
                for (QWidget *w : QApplication::allWidgets())
                    if (auto *p = qobject_cast<T_FrmModeloPesquisa *>(w))
                        janela = p;
            }
            janela->show();
            QTest::keyClicks(janela->edtPesquisa, QStringLiteral("Funcion"));
            QTest::keyClick(janela->edtPesquisa, Qt::Key_Return);
            return DialogAnswer::fechar();
        });
        // Funcion narrows the search to one row. After Enter, the register is filtered to that
        // record, leaving one row named Funcionário.
        QCOMPARE(tecla(&form, Qt::Key_F9), QString());
        QCOMPARE(form.dm->dts->recordCount(), 1);
        QCOMPARE(nomeAtual(form.dm), QStringLiteral("Funcionário"));
    }

    // --- quick insert -----------------------------------------------------------------------------

    void quickInsert_data()
    {
        // How the window is left, the answer to the unsaved-changes question (-1: none asked).
        QTest::addColumn<QString>("saida");
        // resposta is the button index given to clicar for the leaving question. The rows use 0 to
        // confirm, 1 to leave without saving and 2 to stay, and rows that never ask use -1.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("gravado");
        QTest::newRow("gravar") << "F5" << -1 << true;
        QTest::newRow("cancelar") << "F6" << -1 << false;
        QTest::newRow("Esc e confirmar") << "Esc" << 0 << true;
        QTest::newRow("fechar sem confirmar") << "fechar" << 1 << false;
        QTest::newRow("fechar, ficar e cancelar") << "fechar" << 2 << false;
    }

    void quickInsert()
    {
        QFETCH(QString, saida);
        QFETCH(int, resposta);
        QFETCH(bool, gravado);
        TDmTesteTipo dm;
        T_FrmModeloPesquisa pesquisa(&dm);
        pesquisa.show();
        QTest::keyClicks(pesquisa.edtPesquisa, QStringLiteral("Visitante"));
        // The timer slot is run by hand, and the list must be empty, so the quick insert starts
        // from a name not in the table.
        pesquisa.TimerPesquisaTimer();
        QVERIFY(dm.dtsPesquisa->isEmpty());
        QString legenda;
        QString nomeInicial;
        QStringList acoesVisiveis;
        QStringList perguntas;
        bool ficouAberta = false;
        // Questions are recorded and answered with resposta. The window request finds the register
        // form the quick insert created by its object name, records its caption, visible actions
        // and starting name, and leaves it by saida.
        const DialogAnswerer anterior = DialogService::setAnswerer([&](const DialogRequest &r) {
            if (r.kind != DialogRequest::Kind::Window) {
                perguntas << r.text;
                return DialogAnswer::clicar(resposta);
            }
            TFrmTesteTipo *cadastro = nullptr;
            for (QWidget *w : QApplication::allWidgets())
                if (auto *c = qobject_cast<TFrmTesteTipo *>(w); c && c->objectName() == r.window)
                    cadastro = c;
            cadastro->show();
            legenda = cadastro->windowTitle();
            for (QAction *a : cadastro->ToolbarClienteTipo->Acoes())
                if (a->isVisible())
                    acoesVisiveis << a->text();
            nomeInicial = nomeAtual(cadastro->dm);
            if (saida == QLatin1String("Esc"))
                tecla(cadastro, Qt::Key_Escape);
            else if (saida == QLatin1String("fechar"))
                cadastro->close();
            else
                cadastro->ExecutarAcaoPorTecla(saida);
            // Staying after the question: the operator cancels the record instead.
            ficouAberta = cadastro->isVisible();
            if (ficouAberta)
                cadastro->ExecutarAcaoPorTecla(QStringLiteral("F6"));
            return DialogAnswer::fechar();
        });
        pesquisa.btnInserir->click();
        // The previous answerer is restored as soon as the click returns, so later dialogs no
        // longer reach this lambda's references to locals.
        DialogService::setAnswerer(anterior);
        QCOMPARE(legenda, QStringLiteral("Inserindo dados no tipo de cliente"));
        // The typed text was already in the name.
        QCOMPARE(nomeInicial, QStringLiteral("Visitante"));
        // During a quick insert, only save and cancel are expected among the toolbar's visible
        // actions.
        QCOMPARE(acoesVisiveis, QStringList({"F5-Gravar", "F6-Cancelar"}));
        // Leaving with the record typed asks, as every register does.
        QCOMPARE(perguntas.size(), resposta < 0 ? 0 : 1);
        if (resposta >= 0)
            QVERIFY2(perguntas.first().contains(QLatin1String("Deseja confirmar antes de sair?")),
                     qPrintable(perguntas.first()));
        // The window stays open only when the answer was to stay. Then F6 cancels it, and nothing
        // is saved.
        QCOMPARE(ficouAberta, resposta == 2);
        QCOMPARE(m_amb.contar(QStringLiteral("WHERE NomeClienteTipo = 'Visitante'")), gravado ? 1 : 0);
        // A saved record returns the search as Accepted, with its new id 6 current in dtsPesquisa.
        QCOMPARE(pesquisa.result() == QDialog::Accepted, gravado);
        if (gravado)
            QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo"))->asInteger(), 6);
        else
            QVERIFY(dm.dtsPesquisa->isEmpty());
    }

    void quickInsertErrors()
    {
        TFrmTesteTipo form;
        // Three refusals of IniciarInsercaoRapida are checked: an unknown page name, the Consulta
        // page whose module is TDmTesteTipoSimples, and a register page opened at read-only level.
        QCOMPARE(erroDe([&] { form.IniciarInsercaoRapida(QStringLiteral("TabSheetNenhuma"), QString()); }),
                 QStringLiteral("Não existe a TabSheet 'TabSheetNenhuma'."));
        QCOMPARE(
            erroDe([&] { form.IniciarInsercaoRapida(QStringLiteral("TabSheetConsulta"), QString()); }),
            QStringLiteral("O formteste::TDmTesteTipoSimples não implementa a interface IInsercaoRapida"));
        // The levels are set before leitura is built, so only that window sees insertion denied.
        Ambiente::niveis({{FuncionalidadeCadastro, 1}, {FuncionalidadeConsulta, 1}});
        TFrmTesteTipo leitura;
        QCOMPARE(
            erroDe([&] { leitura.IniciarInsercaoRapida(QStringLiteral("TabSheetCadastro"), QString()); }),
            QStringLiteral("Não há permissão para inserir."));
    }

    // --- how it looks ------------------------------------------------------------------------------

    void screenshot()
    {
        TFrmTesteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.dm->dts->setRecNo(3);
        // Images are saved only when this environment variable names a folder. The height check
        // below runs either way.
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty()) {
            form.grab().save(destino + QStringLiteral("/FrmTesteTipo.png"));
            TDmTesteTipo dm;
            T_FrmModeloPesquisa pesquisa(&dm);
            pesquisa.show();
            pesquisa.grab().save(destino + QStringLiteral("/FrmModeloPesquisa.png"));
        }
        // The toolbar must be at least 40 pixels high.
        QVERIFY(form.ToolbarClienteTipo->height() >= 40);
    }
};

// The moc include on the next line supplies the Q_OBJECT code for a class declared in this .cpp.
VALTRIX_TEST(TestFormModelo)
#include "tst_FormModelo.moc"
