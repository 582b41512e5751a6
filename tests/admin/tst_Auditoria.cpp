/*
 * Tests the audit trail: RegistrarAuditoria writing rows to TbAuditoria, the TDmAuditoria data
 * module building its per-record and search filters, and the two windows that show the results,
 * the per-record TFrmAuditoriaTabela and the search TFrmAuditoria. init gives each test a fresh
 * demo environment with admin logged in and TbAuditoria emptied, and cleanup closes it, so rows
 * written by one test never reach another. Rows are inserted directly with SQL through auditar,
 * then read back through the data module's datasets with coluna or through the grids' models.
 * Filter tests compare both the generated WHERE text and the rows it actually selects.
 */
#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "ProgramaDemo.h"
#include "admin/DAuditoria.h"
#include "admin/FAuditoria.h"
#include "admin/FAuditoriaTabela.h"
#include "db/DataSetModel.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

class TestAuditoria : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // One row as a trigger or a script writes it: table, operator (0: none), operation, when, keys.
    void auditar(const QString &tabela, int idUsuario, const QString &operacao, const QString &dataHora,
                 const QString &chave1, const QString &chave2 = QString(),
                 const QString &descricao = QStringLiteral("Registro alterado."))
    {
        // Every text value passes through QuotedStr. An operator id of 0 or less and an empty
        // second key become NULL. ChaveDescricao is set to the table, a blank and the first key,
        // for example "TbCaixa 2", and the search's text filter matches against it.
        m_amb.executar(
            QStringLiteral(
                "INSERT INTO TbAuditoria ( Tabela, IdUsuario, Operacao, DataHora, ValorChave1, "
                "ValorChave2, DescricaoOperacao, ChaveDescricao ) VALUES ( %1, %2, %3, %4, %5, %6, "
                "%7, %8 )")
                .arg(QuotedStr(tabela), idUsuario > 0 ? QString::number(idUsuario) : QStringLiteral("NULL"),
                     QuotedStr(operacao), QuotedStr(dataHora), QuotedStr(chave1),
                     chave2.isEmpty() ? QStringLiteral("NULL") : QuotedStr(chave2), QuotedStr(descricao),
                     QuotedStr(tabela + QLatin1Char(' ') + chave1)));
    }

    // A column of every row of the dataset, as shown.
    static QStringList coluna(db::DataSet *d, const QString &campo)
    {
        // Walks from the first row to eof collecting each field's display text, so dates and
        // numbers are compared as the screen shows them.
        QStringList valores;
        for (d->first(); !d->eof(); d->next())
            valores << d->fieldByName(campo)->text();
        // Rewinds afterwards, so that the current record, and any widget bound to it, is back on
        // the first row for the caller.
        d->first();
        return valores;
    }

    static void tecla(QWidget *janela, Qt::Key key)
    {
        // The key goes to the focused child, as a user's key press would, or to the window itself
        // when nothing has focus.
        QTest::keyClick(janela->focusWidget() ? janela->focusWidget() : janela, key);
    }

    static QStringList titulos(widgets::DbGrid *grade)
    {
        QStringList lista;
        // Captions come from the model's header data, so the check covers the text a user sees
        // rather than the field names.
        for (int c = 0; c < grade->model()->columnCount(); ++c)
            lista << grade->model()->headerData(c, Qt::Horizontal).toString();
        return lista;
    }

private slots:
    void init()
    {
        // Runs before each test: it opens a new environment, logs admin in and prepares the
        // screens, and cleanup closes the environment after each test.
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
        // Rows of days of their own, away from what the installation wrote.
        m_amb.executar(QStringLiteral("DELETE FROM TbAuditoria"));
    }
    void cleanup() { m_amb.fechar(); }

    // --- writing ------------------------------------------------------------------------------------

    void registrarAuditoria()
    {
        // The description holds an apostrophe and a CR LF pair, and the query checks they were
        // stored verbatim. It also checks the logged-in admin (id 3) as operator, a NULL second
        // key, and a DataHora that is set although none was passed.
        RegistrarAuditoria(QStringLiteral("TbCliente"), QStringLiteral("U"), QStringLiteral("12"),
                           QStringLiteral("Cliente: Ana D'Ávila\r\nAdicionado R$ 10,00"));
        QCOMPARE(
            m_amb
                .valor(QStringLiteral("SELECT COUNT(*) FROM TbAuditoria WHERE Tabela = 'TbCliente' AND "
                                      "IdUsuario = 3 AND Operacao = 'U' AND ValorChave1 = '12' AND "
                                      "ValorChave2 IS NULL AND DataHora IS NOT NULL AND "
                                      "DescricaoOperacao = 'Cliente: Ana D''Ávila' + CHAR(13) + CHAR(10) "
                                      "+ 'Adicionado R$ 10,00'"))
                .toInt(),
            1);

        // Without a logged-in operator the row names none; a refused row reaches the caller.
        m_amb.acesso->IdUsuario = 0;
        // With IdUsuario set to 0 the row gets a NULL operator, and an empty description is
        // accepted.
        RegistrarAuditoria(QStringLiteral("TbLancamentoConsumo"), QStringLiteral("U"), QStringLiteral("5"),
                           QString());
        QCOMPARE(
            m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbAuditoria WHERE IdUsuario IS NULL")).toInt(),
            1);
        // Operation "X" breaks the CK_TbAuditoria_Operacao check. The error reaches the caller,
        // and mensagemDe returns its text so the constraint name can be matched.
        QVERIFY(mensagemDe([] {
                    RegistrarAuditoria(QStringLiteral("TbCliente"), QStringLiteral("X"), QStringLiteral("1"),
                                       QString());
                }).contains(QLatin1String("CK_TbAuditoria_Operacao")));
        // Only two rows remain, so the refused insert left nothing behind.
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbAuditoria")).toInt(), 2);
    }

    // --- the rows of one record ---------------------------------------------------------------------

    void filtroDoRegistro_data()
    {
        QTest::addColumn<QStringList>("tabelas");
        QTest::addColumn<QStringList>("chaves");
        QTest::addColumn<QString>("filtro");
        // The tables become an IN list, and each key is compared through ISNULL(...,'') so that an
        // empty key also matches a NULL column; quotes are doubled. There are only five key
        // columns, so a sixth key is dropped and the filter ends after ValorChave5.
        QTest::newRow("uma chave") << QStringList{"TbCliente", "TbClienteNaoIntegrado"} << QStringList{"7"}
                                   << "WHERE a.Tabela IN ( 'TbCliente','TbClienteNaoIntegrado' ) AND "
                                      "ISNULL(a.ValorChave1,'') = '7'";
        QTest::newRow("aspas e chave vazia")
            << QStringList{"Tb'X"} << QStringList{"O'Neil", ""}
            << "WHERE a.Tabela IN ( 'Tb''X' ) AND ISNULL(a.ValorChave1,'') = 'O''Neil' AND "
               "ISNULL(a.ValorChave2,'') = ''";
        QTest::newRow("sexta chave ignorada")
            << QStringList{"T"} << QStringList{"1", "2", "3", "4", "5", "6"}
            << "WHERE a.Tabela IN ( 'T' ) AND ISNULL(a.ValorChave1,'') = '1' AND ISNULL(a.ValorChave2,'') = "
               "'2' AND ISNULL(a.ValorChave3,'') = '3' AND ISNULL(a.ValorChave4,'') = '4' AND "
               "ISNULL(a.ValorChave5,'') = '5' ";
    }

    void filtroDoRegistro()
    {
        QFETCH(QStringList, tabelas);
        QFETCH(QStringList, chaves);
        QFETCH(QString, filtro);
        TDmAuditoria dm;
        dm.FiltrarAuditoriaDoRegistro(tabelas, chaves);
        // The leading blank anchors the expected text at the WHERE keyword; on failure the whole
        // SQL is printed.
        QVERIFY2(dm.dts->sql().contains(QLatin1Char(' ') + filtro), qPrintable(dm.dts->sql()));
        dm.dts->open();
        // Opening the dataset proves the SQL runs. init emptied TbAuditoria, so no row can match.
        QVERIFY(dm.dts->isEmpty());
    }

    void auditoriaDoRegistro()
    {
        // A register user: register 1, operator 4; the rows of other keys and tables stay out.
        auditar(QStringLiteral("TbCaixaUsuario"), 0, QStringLiteral("I"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("Incluído por script."));
        // Operator 7 has no user row, which exercises the "Excluído (7)" label below.
        auditar(QStringLiteral("TbCaixaUsuario"), 7, QStringLiteral("U"), QStringLiteral("20261202 09:30:15"),
                QStringLiteral("1"), QStringLiteral("4"));
        auditar(QStringLiteral("TbCaixaUsuario"), 3, QStringLiteral("D"), QStringLiteral("20261203 10:00:00"),
                QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("Registro excluído."));
        // Same table, first key, time and operator, but a different second key, so this row must
        // be left out.
        auditar(QStringLiteral("TbCaixaUsuario"), 3, QStringLiteral("D"), QStringLiteral("20261203 10:00:00"),
                QStringLiteral("1"), QStringLiteral("3"));
        // Same keys but another table, also left out.
        auditar(QStringLiteral("TbCaixa"), 3, QStringLiteral("U"), QStringLiteral("20261203 10:00:00"),
                QStringLiteral("1"), QStringLiteral("4"));

        TDmAuditoria dm;
        dm.FiltrarAuditoriaDoRegistro({QStringLiteral("TbCaixaUsuario")},
                                      {QStringLiteral("1"), QStringLiteral("4")});
        dm.dts->open();
        // Rows come back oldest first with dates shown as day/month/year, and operation letters
        // are spelled out. _Usuario shows "<acesso direto>" for no operator, "Excluído (id)" for
        // an id without a user, and the login otherwise. LoginUsuario is empty for the first two
        // rows.
        QCOMPARE(coluna(dm.dts, QStringLiteral("DataHora")),
                 QStringList({"01/12/2026 08:00:00", "02/12/2026 09:30:15", "03/12/2026 10:00:00"}));
        QCOMPARE(coluna(dm.dts, QStringLiteral("_Operacao")),
                 QStringList({"Inserção", "Alteração", "Exclusão"}));
        QCOMPARE(coluna(dm.dts, QStringLiteral("_Usuario")),
                 QStringList({"<acesso direto>", "Excluído (7)", "admin"}));
        QCOMPARE(coluna(dm.dts, QStringLiteral("LoginUsuario")), QStringList({"", "", "admin"}));
    }

    void janelaDoRegistro()
    {
        auditar(QStringLiteral("TbClienteTipo"), 3, QStringLiteral("I"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("1"), QString(), QStringLiteral("Registro incluído."));
        auditar(QStringLiteral("TbClienteTipo"), 3, QStringLiteral("U"), QStringLiteral("20261201 08:05:00"),
                QStringLiteral("1"), QString(), QStringLiteral("Registro alterado."));
        TFrmAuditoriaTabela form;
        // Preparar takes the caption used in the title, then the tables and keys for the filter,
        // and opens the list, which holds both rows here.
        form.Preparar(QStringLiteral("Aluno"), {QStringLiteral("TbClienteTipo")}, {QStringLiteral("1")});
        QCOMPARE(form.windowTitle(), QStringLiteral("Auditoria - Aluno"));
        QCOMPARE(titulos(form.grdAuditoria), QStringList({"Data e hora", "Operação", "Usuário"}));
        QCOMPARE(form.grdAuditoria->model()->rowCount(), 2);
        QCOMPARE(form.lblOperacoes->text(), QStringLiteral("Operações realizadas"));
        QCOMPARE(form.lblDescricaoOperacao->text(), QStringLiteral("Descrição da operação"));
        // Only looking.
        QCOMPARE(form.ToolbarAuditoria->IdFuncionalidade(), -1);
        for (QAction *a : form.ToolbarAuditoria->Acoes()) {
            QVERIFY2(!a->isVisible() || a == form.ToolbarAuditoria->actAtualizar, qPrintable(a->text()));
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Moving to the last row makes the memo bound to the current record show that row's
        // description.
        form.DmAuditoria->dts->last();
        QCOMPARE(form.memDescricaoOperacao->toPlainText(), QStringLiteral("Registro alterado."));
        // Typing into the memo must leave the dataset in Browse state, so the window cannot edit
        // audit rows.
        QTest::keyClicks(form.memDescricaoOperacao, QStringLiteral("x"));
        QCOMPARE(form.DmAuditoria->dts->state(), db::DataSet::State::Browse);
        // A screenshot is saved only when VALTRIX_SCREENSHOTS names a folder.
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty())
            form.grab().save(destino + QStringLiteral("/FrmAuditoriaTabela.png"));
    }

    // A register window opens this audit window by itself, modally, and frees it afterwards.
    void abertaPeloCadastro()
    {
        auditar(QStringLiteral("TbFornecedor"), 0, QStringLiteral("I"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("9"));
        int linhas = -1;
        // The answerer runs while the modal window is up. It finds that window by the object name
        // in the request, records its row count, and answers by closing it.
        DialogService::setAnswerer([&](const DialogRequest &r) {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *f = qobject_cast<TFrmAuditoriaTabela *>(w); f && f->objectName() == r.window)
                    linhas = f->DmAuditoria->dts->recordCount();
            return DialogAnswer::fechar();
        });
        T_FrmModeloCadastro cadastro;
        cadastro.AbrirAuditoria(QStringLiteral("Papelaria"), {QStringLiteral("TbFornecedor")},
                                {QStringLiteral("9")});
        // Clearing the answerer keeps this lambda, which holds a reference to the local linhas,
        // from being called after the test returns.
        DialogService::setAnswerer({});
        QCOMPARE(linhas, 1);
        // After closing, no audit window is left as a child of the register window.
        QVERIFY(cadastro.findChildren<TFrmAuditoriaTabela *>().isEmpty());
    }

    // --- the search ---------------------------------------------------------------------------------

    void filtroDaPesquisa_data()
    {
        QTest::addColumn<bool>("periodo");
        QTest::addColumn<bool>("tabela");
        QTest::addColumn<int>("usuario"); // -1: off
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QStringList>("chaves");
        // The WHERE text starts with 1=1, so each enabled filter appends " AND ...". The period
        // compares the truncated date, so both ends of the day are included. The operator filter
        // uses ISNULL(IdUsuario,0), so 0 selects rows without one. The text is searched in the
        // description and in ChaveDescricao.
        QTest::newRow("nenhum") << false << false << -1 << QString() << "WHERE 1=1 "
                                << QStringList{"1", "2", "3", "4", "5"};
        // Keys 2, 3 and 4 fall on 10/12. 23:59:59 the day before and 00:00:00 the day after are
        // excluded.
        QTest::newRow("um dia inteiro")
            << true << false << -1 << QString()
            << "WHERE 1=1 AND dbo.FnDateTrunc(DataHora) BETWEEN '10/12/2026' AND '10/12/2026' "
            << QStringList{"2", "3", "4"};
        QTest::newRow("tabela") << false << true << -1 << QString() << "WHERE 1=1 AND Tabela = 'TbCaixa' "
                                << QStringList{"2", "5"};
        QTest::newRow("sem operador") << false << false << 0 << QString()
                                      << "WHERE 1=1 AND ISNULL(IdUsuario,0) = 0 " << QStringList{"1", "4"};
        QTest::newRow("texto com aspas")
            << false << false << -1 << "d'Á"
            << "WHERE 1=1 AND ( DescricaoOperacao LIKE '%d''Á%' OR ChaveDescricao LIKE '%d''Á%' ) "
            << QStringList{"3"};
        // The text "TbCaixa" matches through ChaveDescricao ("TbCaixa 2"), not through any
        // description.
        QTest::newRow("todos") << true << true << 3 << "TbCaixa"
                               << "WHERE 1=1 AND dbo.FnDateTrunc(DataHora) BETWEEN '10/12/2026' AND "
                                  "'10/12/2026' AND Tabela = 'TbCaixa' AND ISNULL(IdUsuario,0) = 3 AND ( "
                                  "DescricaoOperacao LIKE '%TbCaixa%' OR ChaveDescricao LIKE '%TbCaixa%' ) "
                               << QStringList{"2"};
    }

    void filtroDaPesquisa()
    {
        QFETCH(bool, periodo);
        QFETCH(bool, tabela);
        QFETCH(int, usuario);
        QFETCH(QString, texto);
        QFETCH(QString, filtro);
        QFETCH(QStringList, chaves);
        // Five rows around 10/12/2026, identified by first keys 1 to 5; chaves lists, in date
        // order, the rows each filter must keep.
        auditar(QStringLiteral("TbCliente"), 0, QStringLiteral("U"), QStringLiteral("20261209 23:59:59"),
                QStringLiteral("1"));
        auditar(QStringLiteral("TbCaixa"), 3, QStringLiteral("U"), QStringLiteral("20261210 00:00:00"),
                QStringLiteral("2"));
        auditar(QStringLiteral("TbCliente"), 3, QStringLiteral("U"), QStringLiteral("20261210 12:00:00"),
                QStringLiteral("3"), QString(), QStringLiteral("Nome: Maria d'Ávila"));
        auditar(QStringLiteral("TbCliente"), 0, QStringLiteral("U"), QStringLiteral("20261210 23:59:59"),
                QStringLiteral("4"));
        auditar(QStringLiteral("TbCaixa"), 4, QStringLiteral("U"), QStringLiteral("20261211 00:00:00"),
                QStringLiteral("5"));
        TDmAuditoria dm;
        const QDate dia(2026, 12, 10);
        // Any usuario of 0 or more turns the operator filter on, so 0 means "no operator" and -1
        // means off.
        dm.FiltrarPesquisaAuditoria(periodo, dia, dia, tabela, QStringLiteral("TbCaixa"), usuario >= 0,
                                    usuario, !texto.isEmpty(), texto);
        QVERIFY2(dm.dtsAuditoriaDescricao->sql().contains(QLatin1Char(' ') + filtro),
                 qPrintable(dm.dtsAuditoriaDescricao->sql()));
        dm.dtsAuditoriaDescricao->open();
        QCOMPARE(coluna(dm.dtsAuditoriaDescricao, QStringLiteral("ValorChave1")), chaves);
    }

    void listasDeEscolha()
    {
        auditar(QStringLiteral("TbProduto"), 3, QStringLiteral("U"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("1"));
        auditar(QStringLiteral("TbCaixa"), 0, QStringLiteral("U"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("1"));
        auditar(QStringLiteral("TbCaixa"), 7, QStringLiteral("U"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("1"));
        auditar(QStringLiteral("TbCaixa"), 3, QStringLiteral("U"), QStringLiteral("20261201 08:00:00"),
                QStringLiteral("2"));
        TDmAuditoria dm;
        // Each audited table appears once, in alphabetical order.
        dm.dtsTabela->open();
        QCOMPARE(coluna(dm.dtsTabela, QStringLiteral("Tabela")), QStringList({"TbCaixa", "TbProduto"}));
        dm.dtsUsuario->open();
        // Each distinct operator appears once, ordered by id. No operator shows as "<acesso
        // direto>" with id 0, and an id without a user shows as "Excluído (7)".
        QCOMPARE(coluna(dm.dtsUsuario, QStringLiteral("Usuario")),
                 QStringList({"<acesso direto>", "admin", "Excluído (7)"}));
        QCOMPARE(coluna(dm.dtsUsuario, QStringLiteral("IdUsuario")), QStringList({"0", "3", "7"}));
    }

    void telaDePesquisa()
    {
        // The fixed clock makes the default period 10/12/2026, so the search finds that day's two
        // rows and leaves out the row from the 9th.
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 10), QTime(15, 0)));
        auditar(QStringLiteral("TbProduto"), 3, QStringLiteral("U"), QStringLiteral("20261210 08:00:00"),
                QStringLiteral("1"), QString(), QStringLiteral("Preço de venda: 4.50"));
        auditar(QStringLiteral("TbCaixa"), 0, QStringLiteral("I"), QStringLiteral("20261210 09:00:00"),
                QStringLiteral("2"), QString(), QStringLiteral("Registro incluído."));
        auditar(QStringLiteral("TbCaixa"), 3, QStringLiteral("U"), QStringLiteral("20261209 09:00:00"),
                QStringLiteral("3"));
        TFrmAuditoria form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Auditoria"));
        QCOMPARE(form.PageControlCadastro->tabText(0), QStringLiteral("Auditoria do sistema"));
        QCOMPARE(form.edtDataInicial->date(), QDate(2026, 12, 10));
        QCOMPARE(form.edtDataFinal->date(), QDate(2026, 12, 10));
        // Only the period filter starts on, and the editors of the other filters stay disabled
        // until their boxes are checked. The combos still show their first entries.
        QVERIFY(form.chkPeriodo->isChecked());
        for (QCheckBox *c : {form.chkTabela, form.chkUsuario, form.chkTexto})
            QVERIFY(!c->isChecked());
        QVERIFY(form.edtDataInicial->isEnabled());
        QVERIFY(!form.cbxTabela->isEnabled() && !form.cbxUsuario->isEnabled() && !form.edtTexto->isEnabled());
        QCOMPARE(form.cbxTabela->currentText(), QStringLiteral("TbCaixa"));
        QCOMPARE(form.cbxUsuario->currentText(), QStringLiteral("<acesso direto>"));
        for (QAction *a : {form.ToolbarAuditoria->actDataSetInsert, form.ToolbarAuditoria->actDataSetEdit,
                           form.ToolbarAuditoria->actDataSetDelete})
            QVERIFY(!a->isVisible());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        db::DataSet *lista = form.DmAuditoria->dtsAuditoriaDescricao;
        // Opening the window runs no query; the list stays closed until a refresh.
        QVERIFY(!lista->isActive());

        // F8 runs the search; with only the period on, keys 1 and 2 come back in time order.
        tecla(&form, Qt::Key_F8);
        QCOMPARE(coluna(lista, QStringLiteral("ValorChave1")), QStringList({"1", "2"}));
        QCOMPARE(titulos(form.grdAuditoria),
                 QStringList({"Data e hora", "Tabela", "Usuário", "Operação", "Informação alterada"}));
        QCOMPARE(form.grdAuditoria->model()->index(0, 0).data().toString(),
                 QStringLiteral("10/12/2026 08:00:00"));
        QCOMPARE(form.grdAuditoria->model()->index(1, 2).data().toString(),
                 QStringLiteral("<acesso direto>"));
        QCOMPARE(form.grdAuditoria->model()->index(1, 3).data().toString(), QStringLiteral("Inserção"));
        // The last column shows ChaveDescricao, made of the table and the first key.
        QCOMPARE(form.grdAuditoria->model()->index(0, 4).data().toString(), QStringLiteral("TbProduto 1"));
        // The memo follows the current row, which is the first one after the scan.
        QCOMPARE(form.memDescricaoOperacao->toPlainText(), QStringLiteral("Preço de venda: 4.50"));
        // At the window's default size the full date and the operation's caption and values fit, and
        // the columns stay inside the grid.
        const QFontMetrics metricas = form.grdAuditoria->fontMetrics();
        const auto cabe = [&](int coluna, const QString &texto) {
            // A column fits when its width is at least the text's pixel width plus 8.
            return form.grdAuditoria->columnWidth(coluna) >= metricas.horizontalAdvance(texto) + 8;
        };
        QVERIFY(cabe(0, QStringLiteral("10/12/2026 08:00:00")));
        QVERIFY(cabe(3, QStringLiteral("Operação")) && cabe(3, QStringLiteral("Alteração")));
        int soma = 0;
        for (int c = 0; c < 5; ++c)
            soma += form.grdAuditoria->columnWidth(c);
        // The five widths may exceed the viewport by at most 2 pixels, so the columns stay inside
        // the visible area.
        QVERIFY(soma <= form.grdAuditoria->viewport()->width() + 2);

        // A change of a filter closes the list; the next refresh applies it.
        form.chkTabela->click();
        QVERIFY(form.cbxTabela->isEnabled());
        QVERIFY(!lista->isActive());
        // With the period off and the table filter on, the two TbCaixa rows remain: key 3 from the
        // 9th comes before key 2.
        form.chkPeriodo->click();
        tecla(&form, Qt::Key_F8);
        QCOMPARE(coluna(lista, QStringLiteral("ValorChave1")), QStringList({"3", "2"}));
        // The text filter with an empty text closes the list but still leaves both rows after a
        // refresh.
        form.chkTexto->click();
        QVERIFY(!lista->isActive());
        tecla(&form, Qt::Key_F8);
        QCOMPARE(lista->recordCount(), 2);
        // Typing a character is a filter change too and closes the list again.
        QTest::keyClicks(form.edtTexto, QStringLiteral("x"));
        QVERIFY(!lista->isActive());
        // None of these steps raised a dialog.
        QCOMPARE(m_amb.dialogos->count(), 0);
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty()) {
            tecla(&form, Qt::Key_F8);
            form.grab().save(destino + QStringLiteral("/FrmAuditoria.png"));
        }
    }

    void limiteDaPesquisa_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<bool>("aviso");
        // The search stops at 500 rows. Reaching 500 already counts as hitting the limit, so
        // exactly 500 rows warn even though none were left out.
        QTest::newRow("abaixo") << 499 << false;
        QTest::newRow("exatamente") << 500 << true;
        QTest::newRow("acima") << 501 << true;
    }

    void limiteDaPesquisa()
    {
        QFETCH(int, linhas);
        QFETCH(bool, aviso);
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 10), QTime(15, 0)));
        // A T-SQL loop inserts the rows one second apart on 10/12, the day the fixed clock makes
        // the default period, with keys 0 to linhas-1.
        m_amb.executar(
            QStringLiteral("DECLARE @i INT \r\nSET @i = 0 \r\n"
                           "WHILE @i < %1 \r\n"
                           "BEGIN \r\n"
                           "  INSERT INTO TbAuditoria ( Tabela, Operacao, DataHora, ValorChave1 ) \r\n"
                           "  VALUES ( 'TbCaixa', 'U', DATEADD(SECOND, @i, '20261210 08:00:00'), "
                           "CAST(@i AS VARCHAR(10)) ) \r\n"
                           "  SET @i = @i + 1 \r\n"
                           "END")
                .arg(linhas));
        TFrmAuditoria form;
        form.show();
        tecla(&form, Qt::Key_F8);
        QCOMPARE(form.DmAuditoria->dtsAuditoriaDescricao->recordCount(), std::min(linhas, 500));
        // The first row shown has key 0, so the rows kept are the earliest ones.
        QCOMPARE(
            form.DmAuditoria->dtsAuditoriaDescricao->fieldByName(QStringLiteral("ValorChave1"))->asString(),
            QStringLiteral("0"));
        // One dialog, titled like the window, is expected when 500 or more rows match, and none
        // below that.
        QCOMPARE(m_amb.dialogos->count(), aviso ? 1 : 0);
        if (aviso) {
            QCOMPARE(
                m_amb.dialogos->last().text,
                QStringLiteral("Foram exibidos apenas os primeiros 500 registros. Efetue uma pesquisa com "
                               "filtros mais restritivos."));
            QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Auditoria"));
        }
    }
};

VALTRIX_TEST(TestAuditoria)
#include "tst_Auditoria.moc"
