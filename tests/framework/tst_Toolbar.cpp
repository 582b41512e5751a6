/*
 * Checks the registration toolbar T_FrmModeloCadastroToolbar against an Ambiente that is opened
 * before and closed after every test and exposes a database and a dialog recorder. The tests fix
 * each button's object name, caption and default visibility, the default and custom display order,
 * and the errors raised by Inicializar, OrdemBotoesToolbar and DefinirPermissaoCustom. They also
 * cover the permission rules for custom actions, the Shift-hover hint window, how actions enable
 * as the dataset changes state, the pending-edit confirmation dialog, refresh, and the reports
 * popup menu. Errors are compared as message text through erroDe, with an empty string expected
 * where the call must succeed.
 */
#include "TestMain.h"

#include "tst_FormModeloTeste.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

using namespace formteste;

class TestToolbar : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // Maps buttons to object names in the same order, so order checks can compare plain string
    // lists.
    static QStringList nomes(const QList<QToolButton *> &botoes)
    {
        QStringList lista;
        for (QToolButton *b : botoes)
            lista << b->objectName();
        return lista;
    }

private slots:
    // Opens the shared Ambiente before every test; cleanup closes it after, so each test starts
    // from what abrir sets up.
    void init() { DEMO_OU_FALHAR(m_amb.abrir()); }
    void cleanup() { m_amb.fechar(); }

    void botoes_data()
    {
        // Object names are not uniform (Anterior, Próximo, Custom3 and Custom4 use numbered
        // ToolButtonN names), so the table fixes each one; only Inserir, Excluir, Editar,
        // Confirmar, Cancelar and Atualizar are expected visible by default.
        QTest::addColumn<int>("botao");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("localizar") << int(btLocalizar) << "ToolButtonLocalizar"
                                   << "F9-Pesquisar" << false;
        QTest::newRow("anterior") << int(btAnterior) << "ToolButton2"
                                  << "Anterior" << false;
        QTest::newRow("proximo") << int(btProximo) << "ToolButton3"
                                 << "Próximo" << false;
        QTest::newRow("inserir") << int(btInserir) << "ToolButtonInserir"
                                 << "F2-Inserir" << true;
        QTest::newRow("excluir") << int(btExcluir) << "ToolButtonExcluir"
                                 << "F3-Apagar" << true;
        QTest::newRow("editar") << int(btEditar) << "ToolButtonEditar"
                                << "F4-Alterar" << true;
        QTest::newRow("confirmar") << int(btConfirmar) << "ToolButtonConfirmar"
                                   << "F5-Gravar" << true;
        QTest::newRow("cancelar") << int(btCancelar) << "ToolButtonCancelar"
                                  << "F6-Cancelar" << true;
        QTest::newRow("custom1") << int(btCustom1) << "ToolButtonCustom1"
                                 << "Custom1" << false;
        QTest::newRow("custom2") << int(btCustom2) << "ToolButtonCustom2"
                                 << "Custom2" << false;
        QTest::newRow("custom3") << int(btCustom3) << "ToolButton1"
                                 << "Custom3" << false;
        QTest::newRow("custom4") << int(btCustom4) << "ToolButton4"
                                 << "Custom4" << false;
        QTest::newRow("custom5") << int(btCustom5) << "ToolButtonCustom5"
                                 << "Custom5" << false;
        QTest::newRow("auditoria") << int(btAuditoria) << "ToolButtonAuditoria"
                                   << "Auditoria" << false;
        QTest::newRow("operacoes") << int(btOperacoes) << "ToolButtonOperacoes"
                                   << "Operações" << false;
        QTest::newRow("atualizar") << int(btAtualizar) << "ToolButtonAtualizar"
                                   << "F8-Atualizar" << true;
        QTest::newRow("relatorios") << int(btRelatorios) << "ToolButtonRelatorios"
                                    << "F10-Relatórios" << false;
    }

    void botoes()
    {
        QFETCH(int, botao);
        QFETCH(QString, nome);
        QFETCH(QString, legenda);
        QFETCH(bool, visivel);
        T_FrmModeloCadastroToolbar toolbar;
        QToolButton *b = toolbar.Botao(TBotaoToolbar(botao));
        QCOMPARE(b->objectName(), nome);
        QCOMPARE(b->text(), legenda);
        // isVisibleTo is used because the toolbar is never shown, so plain isVisible would be
        // false for every button.
        QCOMPARE(b->isVisibleTo(&toolbar), visivel);
        // Confirms that Botao returns the same widget that findChild finds by name.
        QCOMPARE(toolbar.findChild<QToolButton *>(nome), b);
    }

    void designOrder()
    {
        T_FrmModeloCadastroToolbar toolbar;
        // By default the displayed buttons are exactly the six visible ones, in this order.
        QCOMPARE(nomes(toolbar.BotoesExibidos()),
                 QStringList({"ToolButtonInserir", "ToolButtonExcluir", "ToolButtonEditar",
                              "ToolButtonConfirmar", "ToolButtonCancelar", "ToolButtonAtualizar"}));
    }

    void inicializarErros_data()
    {
        QTest::addColumn<int>("funcionalidade");
        QTest::addColumn<bool>("comDataSet");
        QTest::addColumn<bool>("comControle");
        QTest::addColumn<QString>("mensagem");
        // Each row leaves out exactly one argument (a null dataset, a null control, or
        // functionality 0), and the message names that missing attribute.
        QTest::newRow("dataset") << 10 << false << true << "Atributo 'DataSet' não atribuído.";
        QTest::newRow("controle") << 10 << true << false
                                  << "Atributo 'WinControl_IniciarInsercao' não atribuído.";
        QTest::newRow("funcionalidade") << 0 << true << true << "Atributo 'IdFuncionalidade' não atribuído.";
    }

    void inicializarErros()
    {
        QFETCH(int, funcionalidade);
        QFETCH(bool, comDataSet);
        QFETCH(bool, comControle);
        QFETCH(QString, mensagem);
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        QCOMPARE(erroDe([&] {
                     toolbar.Inicializar(funcionalidade, comDataSet ? dm.dts : nullptr,
                                         comControle ? &controle : nullptr);
                 }),
                 mensagem);
    }

    void searchButtonsNeedTheInterface()
    {
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        // Making the next-search action visible before Inicializar makes it demand a data module
        // implementing IPesquisaParaCadastro.
        toolbar.actLocalizarPesquisaProximo->setVisible(true);
        // The error includes the namespace-qualified class name of the data module that failed the
        // check.
        QCOMPARE(erroDe([&] { toolbar.Inicializar(10, dm.dts, &controle); }),
                 QStringLiteral("A classe formteste::TDmTesteTipoSimples precisa implementar a interface "
                                "IPesquisaParaCadastro para exibir os botões de pesquisa."));
        TDmTesteTipo pesquisavel;
        // TDmTesteTipo passes the same check, so the same call succeeds.
        QCOMPARE(erroDe([&] { toolbar.Inicializar(10, pesquisavel.dts, &controle); }), QString());
    }

    void customPermissions_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<int>("funcionalidade");
        QTest::addColumn<int>("minimo");
        QTest::addColumn<int>("nivel");
        QTest::addColumn<bool>("visivel");
        // A row is expected visible when the level for functionality 30 reaches the minimum: 1 of
        // 2 is hidden, 2 of 2 and 1 of 1 are shown, minimum 0 is shown at level 0; functionality
        // -1 shows even at level 0 with minimum 2, and functionality 0 stays hidden at level 2.
        QTest::newRow("nivel 1 de 2") << 1 << 30 << 2 << 1 << false;
        QTest::newRow("nivel 2 de 2") << 1 << 30 << 2 << 2 << true;
        QTest::newRow("nivel 1 de 1") << 3 << 30 << 1 << 1 << true;
        QTest::newRow("nivel 0 de 0") << 5 << 30 << 0 << 0 << true;
        QTest::newRow("sempre") << 11 << -1 << 2 << 0 << true;
        QTest::newRow("sem funcionalidade") << 20 << 0 << 0 << 2 << false;
    }

    void customPermissions()
    {
        QFETCH(int, numero);
        QFETCH(int, funcionalidade);
        QFETCH(int, minimo);
        QFETCH(int, nivel);
        QFETCH(bool, visivel);
        // Sets levels per functionality: 10, the id passed to Inicializar, at 2, and 30 at the
        // row's level.
        Ambiente::niveis({{10, 2}, {30, nivel}});
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        toolbar.Inicializar(10, dm.dts, &controle);
        toolbar.DefinirPermissaoCustom(numero, funcionalidade, minimo);
        // Visibility is checked only after OrganizarBotoes has run on the registered permission.
        toolbar.OrganizarBotoes();
        QCOMPARE(toolbar.AcaoCustom(numero)->isVisible(), visivel);
        // A custom action nobody registered stays hidden.
        QVERIFY(!toolbar.AcaoCustom(numero == 2 ? 4 : 2)->isVisible());
        // Only custom numbers 1 to 5 have a toolbar button, mapped from btCustom1 onward; 11 and
        // 20 have an action but no button.
        if (numero <= 5)
            QCOMPARE(toolbar.Botao(TBotaoToolbar(btCustom1 + numero - 1))->isVisibleTo(&toolbar), visivel);
    }

    void customLimit()
    {
        T_FrmModeloCadastroToolbar toolbar;
        // Numbers above 20 raise this error.
        QCOMPARE(erroDe([&] { toolbar.DefinirPermissaoCustom(21, 30, 1); }),
                 QStringLiteral("O número de botões do tipo custom ultrapassou o limite."));
        // 6 to 10 have no action: accepted and ignored.
        QCOMPARE(erroDe([&] { toolbar.DefinirPermissaoCustom(7, 30, 1); }), QString());
        // AcaoCustom returns null for 7, which has no action.
        QVERIFY(!toolbar.AcaoCustom(7));
    }

    void hint()
    {
        // The hook returns names with padding spaces, and the expected hint shows them trimmed.
        TServicosFormulario::atual().NomeFuncionalidade = [](int id) {
            return id == 10 ? QStringLiteral("Cadastro de tipos  ") : QStringLiteral(" Exportar saldos");
        };
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        toolbar.Inicializar(10, dm.dts, &controle);
        toolbar.actCustom2->setText(QStringLiteral("F7-Exportar"));
        toolbar.DefinirPermissaoCustom(2, 35, 1);
        // The hint starts with "Padrão:" and the functionality's name, then a blank line, then one
        // line per custom action: its caption, its functionality's name, and the number and
        // minimum level in parentheses.
        QCOMPARE(toolbar.TextoHint(), QStringLiteral("Padrão: Cadastro de tipos\r\n\r\nF7-Exportar: Exportar "
                                                     "saldos (número: 35; permissão mínima: 1)"));

        toolbar.show();
        const QPoint local(5, 5);
        QMouseEvent comShift(QEvent::MouseMove, local, toolbar.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                             Qt::ShiftModifier);
        // A Shift-move over a button shows the hint window with the hint text, offset 10,10 from
        // the cursor, at most 600 wide, with a 1000 ms timer running.
        QApplication::sendEvent(toolbar.ToolButtonInserir, &comShift);
        QVERIFY(toolbar.JanelaHint()->isVisible());
        QCOMPARE(toolbar.JanelaHint()->text(), toolbar.TextoHint());
        QCOMPARE(toolbar.JanelaHint()->pos(), toolbar.mapToGlobal(local) + QPoint(10, 10));
        QVERIFY(toolbar.JanelaHint()->width() <= 600);
        QVERIFY(toolbar.TimerHint()->isActive());
        QCOMPARE(toolbar.TimerHint()->interval(), 1000);

        QMouseEvent semShift(QEvent::MouseMove, local, toolbar.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
        // A move without Shift, sent to the toolbar itself, hides the hint.
        QApplication::sendEvent(&toolbar, &semShift);
        QVERIFY(!toolbar.JanelaHint()->isVisible());
    }

    void ordem()
    {
        T_FrmModeloCadastroToolbar toolbar;
        QList<TBotaoToolbar> ordem;
        // Lists every button from btRelatorios down to btLocalizar, so the order is fully
        // reversed.
        for (int b = btRelatorios; b >= btLocalizar; --b)
            ordem << TBotaoToolbar(b);
        toolbar.OrdemBotoesToolbar(ordem);
        toolbar.OrganizarBotoes();
        // Only the visible buttons are displayed, now in reverse order.
        QCOMPARE(nomes(toolbar.BotoesExibidos()),
                 QStringList({"ToolButtonAtualizar", "ToolButtonCancelar", "ToolButtonConfirmar",
                              "ToolButtonEditar", "ToolButtonExcluir", "ToolButtonInserir"}));
    }

    void ordemInvalida()
    {
        T_FrmModeloCadastroToolbar toolbar;
        QList<TBotaoToolbar> ordem;
        for (int b = btLocalizar; b <= btRelatorios; ++b)
            ordem << TBotaoToolbar(b);
        // Puts btInserir in place of btExcluir, so the list names Inserir twice.
        ordem[btExcluir] = btInserir;
        QCOMPARE(erroDe([&] { toolbar.OrdemBotoesToolbar(ordem); }),
                 QStringLiteral("Um mesmo botão está definido para ser exibido duas vezes na toolbar."));
        toolbar.OrganizarBotoes();
        // The toolbar still organizes after the rejected order and shows Inserir first.
        QCOMPARE(toolbar.BotoesExibidos().first()->objectName(), QStringLiteral("ToolButtonInserir"));
        // A list of 16 entries, one short of the 17 buttons in botoes_data, is rejected with a
        // different message from the duplicate case.
        QCOMPARE(erroDe([&] { toolbar.OrdemBotoesToolbar(ordem.mid(0, 16)); }),
                 QStringLiteral("Erro no vetor OrdemBotoesToolbar."));
    }

    void enablingFollowsState()
    {
        TDmTesteTipo dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        // The search actions are made visible before Inicializar, which TDmTesteTipo accepts;
        // custom and audit actions are shown afterwards.
        toolbar.actLocalizarPesquisaAnterior->setVisible(true);
        toolbar.actLocalizarPesquisaProximo->setVisible(true);
        toolbar.Inicializar(10, dm.dts, &controle);
        toolbar.actCustom1->setVisible(true);
        toolbar.actCustom2->setVisible(true);
        toolbar.actCustom2->setEnabled(false);
        toolbar.actAuditoria->setVisible(true);
        dm.Filtrar(QString());
        dm.dts->open();
        // Browsing state: insert and edit are enabled, post is not.
        QVERIFY(toolbar.actDataSetInsert->isEnabled());
        QVERIFY(toolbar.actDataSetEdit->isEnabled());
        QVERIFY(!toolbar.actDataSetPost->isEnabled());
        QVERIFY(toolbar.actCustom1->isEnabled());
        QVERIFY(toolbar.actAuditoria->isEnabled());

        // In edit state, custom, refresh and insert actions disable, while post and cancel enable.
        dm.dts->edit();
        QVERIFY(!toolbar.actCustom1->isEnabled());
        QVERIFY(!toolbar.actAtualizar->isEnabled());
        QVERIFY(!toolbar.actDataSetInsert->isEnabled());
        QVERIFY(toolbar.actDataSetPost->isEnabled());
        QVERIFY(toolbar.actDataSetCancel->isEnabled());
        dm.dts->cancel();
        // Cancel restores Custom1 and Atualizar but not Custom2, which the test disabled itself.
        QVERIFY(toolbar.actCustom1->isEnabled());
        QVERIFY(!toolbar.actCustom2->isEnabled());
        QVERIFY(toolbar.actAtualizar->isEnabled());

        // Stepping through search results: disabled at either end.
        dm.FiltrarPesquisa(QString());
        dm.dtsPesquisa->open();
        // On the first search record, previous is off and next is on; after last() they swap.
        QVERIFY(!toolbar.actLocalizarPesquisaAnterior->isEnabled());
        QVERIFY(toolbar.actLocalizarPesquisaProximo->isEnabled());
        dm.dtsPesquisa->last();
        QVERIFY(toolbar.actLocalizarPesquisaAnterior->isEnabled());
        QVERIFY(!toolbar.actLocalizarPesquisaProximo->isEnabled());

        // A filter that returns no rows disables audit, edit and delete.
        dm.Filtrar(QStringLiteral("WHERE 1 = 0"));
        dm.dts->open();
        QVERIFY(!toolbar.actAuditoria->isEnabled());
        QVERIFY(!toolbar.actDataSetEdit->isEnabled());
        QVERIFY(!toolbar.actDataSetDelete->isEnabled());
    }

    void confirmarPendencias_data()
    {
        QTest::addColumn<bool>("inserindo");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<bool>("continua");
        QTest::addColumn<int>("tipos");
        // The padding spaces in the button captions must match exactly; tipos is what m_amb.contar
        // should return afterwards, one higher only when an insertion is confirmed.
        QTest::newRow("confirmar inclusao") << true << "  Confirmar e sair  " << true << 6;
        QTest::newRow("nao confirmar alteracao") << false << "  Não confirmar e sair  " << true << 5;
        QTest::newRow("cancelar") << false << "  Cancelar  " << false << 5;
    }

    void confirmarPendencias()
    {
        QFETCH(bool, inserindo);
        QFETCH(QString, botao);
        QFETCH(bool, continua);
        QFETCH(int, tipos);
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        toolbar.Inicializar(10, dm.dts, &controle);
        dm.Filtrar(QString());
        dm.dts->open();
        // With nothing pending, ConfirmarPendencias returns true without showing any dialog.
        QVERIFY(toolbar.ConfirmarPendencias());
        QCOMPARE(m_amb.dialogos->count(), 0);

        inserindo ? dm.dts->append() : dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("NomeClienteTipo"))->setValue(QStringLiteral("Visitante"));
        // The recorder is told which button to press before the confirmation dialog appears.
        m_amb.dialogos->clicar(botao);
        QCOMPARE(toolbar.ConfirmarPendencias(), continua);
        const DialogRequest &r = m_amb.dialogos->last();
        QCOMPARE(r.title, QStringLiteral("Confirmação"));
        QCOMPARE(r.text, QStringLiteral("Você está fazendo uma ") +
                             (inserindo ? QStringLiteral("inclusão") : QStringLiteral("alteração")) +
                             QStringLiteral(" em dados existentes. Deseja confirmar antes de sair?"));
        QCOMPARE(r.buttons,
                 QStringList({"  Confirmar e sair  ", "  Não confirmar e sair  ", "  Cancelar  "}));
        // Index 2, Cancelar, is the dialog's cancel button.
        QCOMPARE(r.cancelButton, 2);
        // Confirming or discarding ends editing; Cancelar leaves the dataset in edit mode and
        // returns false.
        QCOMPARE(dm.dts->isEditing(), !continua);
        QCOMPARE(m_amb.contar(QString()), tipos);
    }

    void refreshKeepsPosition()
    {
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        toolbar.Inicializar(10, dm.dts, &controle);
        dm.Filtrar(QString());
        dm.dts->open();
        dm.dts->setRecNo(3);
        // The database row is changed directly, behind the open dataset.
        m_amb.banco.executar(QStringLiteral("UPDATE TbClienteTipo SET NomeClienteTipo = 'Docente' "
                                            "WHERE IdClienteTipo = 3"));
        toolbar.actAtualizar->trigger();
        // The new value only appears if refresh rereads the data and stays on record 3, which the
        // test assumes holds IdClienteTipo 3.
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("NomeClienteTipo"))->asString(),
                 QStringLiteral("Docente"));
    }

    void relatorios()
    {
        TFrmTesteTipo form;
        T_FrmModeloCadastroToolbar *toolbar = form.ToolbarClienteTipo;
        toolbar->actRelatorios->setVisible(true);
        toolbar->actRelatorios->trigger();
        QStringList itens;
        for (QAction *a : toolbar->PopupMenuRelatorios->actions())
            itens << a->text();
        // With no reports hook returning entries, the menu holds a single placeholder item.
        QCOMPARE(itens, QStringList({"Não há relatórios associados"}));
        toolbar->PopupMenuRelatorios->hide();

        int executado = 0;
        TServicosFormulario::atual().RelatoriosAssociados = [](int id) {
            // Returns one report, code 7, only for FuncionalidadeCadastro.
            return id == FuncionalidadeCadastro ? QList<QPair<int, QString>>{{7, QStringLiteral("Tipos")}}
                                                : QList<QPair<int, QString>>{};
        };
        TServicosFormulario::atual().ExecutarRelatorio = [&](int codigo, const TLista &) {
            executado = codigo;
        };
        toolbar->actRelatorios->trigger();
        const QList<QAction *> acoes = toolbar->PopupMenuRelatorios->actions();
        // The menu now holds a header, a separator and one entry per report.
        QCOMPARE(acoes.size(), 3);
        QCOMPARE(acoes[0]->text(), QStringLiteral("Relatórios associados"));
        QVERIFY(acoes[1]->isSeparator());
        acoes[2]->trigger();
        // Triggering the report entry passes its code, 7, to ExecutarRelatorio.
        QCOMPARE(executado, 7);
        toolbar->PopupMenuRelatorios->hide();
    }

    void relatoriosOfPseudoFunctionality()
    {
        TDmTesteTipoSimples dm;
        T_FrmModeloCadastroToolbar toolbar;
        QWidget controle;
        toolbar.Inicializar(-1, dm.dts, &controle);
        toolbar.actRelatorios->setVisible(true);
        toolbar.actRelatorios->trigger();
        // Functionality -1 leaves the menu empty, without even the placeholder item.
        QVERIFY(toolbar.PopupMenuRelatorios->actions().isEmpty());
    }

    void noDataSet()
    {
        T_FrmModeloCadastroToolbar toolbar;
        // Triggering refresh before Inicializar has supplied a dataset raises this error.
        QCOMPARE(erroDe([&] { toolbar.actAtualizar->trigger(); }),
                 QStringLiteral("Datasource não especificado."));
    }
};

VALTRIX_TEST(TestToolbar)
#include "tst_Toolbar.moc"
