/*
 * Drives the customer type register at two levels, the data module and its form, with the form
 * operated from the keyboard. The data module is checked for its name search, the search wording
 * per module, and filtering by key. The form is checked for its list, F2 insert, F4 edit, F5 save,
 * F6 cancel and F3 delete, the required-field and range messages, the permission levels, the audit
 * window, the sector wording in the warehouse module, quick insert from the search window, and
 * optional screenshots. init opens the demo program, signs in as admin and prepares the screens,
 * and cleanup closes it. Expectations such as five types and a next key of 6 rest on the demo data
 * as opened. Errors raised by key presses come back as text, and dialogs are answered by a
 * scripted answerer.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"
#include "admin/FAuditoriaTabela.h"
#include "customers/DClienteTipo.h"
#include "customers/FClienteTipo.h"
#include "db/DataSource.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FModeloPesquisa.h"
#include "platform/AppContext.h"
#include "shell/UTratamentoErro.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

class TestClienteTipo : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // Presses a key (after typing a text) on the focused control; the message of what it raised.
    static QString tecla(QWidget *janela, Qt::Key key, const QString &texto = QString())
    {
        // Keys go to the focused control, as they would for an operator. The window itself
        // receives them only when nothing has focus.
        QWidget *alvo = janela->focusWidget() ? janela->focusWidget() : janela;
        // Typing and the key press run inside mensagemDe, so an error raised by the form comes
        // back as text instead of aborting the test. The keyboard tests compare a clean press
        // against an empty string.
        return mensagemDe([&] {
            if (!texto.isEmpty())
                QTest::keyClicks(alvo, texto);
            QTest::keyClick(alvo, key);
        });
    }

    // Focusing and then selecting all makes the typed text replace the current value rather than
    // append to it. Typing an empty text leaves the whole value selected, ready for a Backspace.
    static void digitar(widgets::DbEdit *campo, const QString &texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

    static QString campo(const TFrmClienteTipo &form, const QString &nome)
    {
        // Reads the display text of the form's current record, not what the database holds.
        return form.DmClienteTipo->dts->fieldByName(nome)->text();
    }

    int contar(const QString &where) const
    {
        // The clause is appended after a trailing space. Callers pass a clause starting with
        // WHERE, or an empty string to count every type.
        return m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbClienteTipo ") + where).toInt();
    }

    static QString traduzido(const QString &mensagem)
    {
        // Turns a raw database message into the operator's text, so tests compare against what the
        // operator would read.
        TTratamentoErroModuloAtual tratamento;
        return tratamento.TraduzirMensagem(mensagem);
    }

    // Every row of a grid as its cells read, separated by "|".
    static QStringList linhas(widgets::DbGrid *grade)
    {
        // Cells are read from the model's display role, so values come out formatted the way the
        // grid shows them, e.g. "30,00".
        QStringList lista;
        const QAbstractItemModel *m = grade->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celulas;
            for (int c = 0; c < m->columnCount(); ++c)
                celulas << m->index(r, c).data().toString();
            lista << celulas.join(QLatin1Char('|'));
        }
        return lista;
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        // Every test starts as admin; the permission test narrows access itself.
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
    }
    void cleanup() { m_amb.fechar(); }

    // --- the data module ----------------------------------------------------------------------------

    void pesquisarPorNome_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("nomes");
        // The search matches a fragment anywhere in the name, and results come back in name order.
        QTest::newRow("trecho") << "on" << QStringList{"Funcionário", "Responsável"};
        // An empty text lists all five types.
        QTest::newRow("vazio") << ""
                               << QStringList{"Aluno", "Coordenação pedagógica", "Funcionário", "Responsável",
                                              "Secretaria"};
        // A text with a quote and a comment marker is searched as plain text, and no type contains
        // it, so nothing is found.
        QTest::newRow("aspas") << "x' OR 1=1 --" << QStringList{};
    }

    void pesquisarPorNome()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, nomes);
        TDmClienteTipo dm;
        // PesquisarPorNome only prepares the search; the dataset still has to be opened before it
        // is read.
        dm.PesquisarPorNome(texto);
        dm.dtsPesquisa->open();
        QStringList achados;
        for (dm.dtsPesquisa->first(); !dm.dtsPesquisa->eof(); dm.dtsPesquisa->next())
            achados << dm.dtsPesquisa->fieldByName(QStringLiteral("NomeClienteTipo"))->asString();
        QCOMPARE(achados, nomes);
        // The key column stays in the search result but is hidden.
        QVERIFY(!dm.dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo"))->isVisible());
    }

    // The same data module serves two modules. Sales describes customer types, and the warehouse
    // describes sectors.
    void pesquisaRegistrada_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("campo");
        QTest::newRow("vendas") << "vda"
                                << "Pesquisar no cadastro de tipo de cliente"
                                << "o nome do tipo de cliente";
        QTest::newRow("almoxarifado") << "amx"
                                      << "Pesquisar no cadastro de setor"
                                      << "o nome do setor";
    }

    void pesquisaRegistrada()
    {
        QFETCH(QString, modulo);
        QFETCH(QString, titulo);
        QFETCH(QString, campo);
        // The current module is set before the data module is built, because the module decides
        // which wording the search reports.
        m_amb.acesso->ModuloAtual = modulo;
        TDmClienteTipo dm;
        QCOMPARE(dm.TituloPesquisa(), titulo);
        QCOMPARE(dm.CampoPesquisa(), campo);
        QCOMPARE(dm.dtsPesquisaCampoID()->name(), QStringLiteral("IdClienteTipo"));
        QCOMPARE(dm.dtsPesquisaCampoDS()->name(), QStringLiteral("NomeClienteTipo"));
        QVERIFY(dm.PermiteInsercaoRapida());
        QCOMPARE(dm.ClasseFormInsercao(), &TFrmClienteTipo::staticMetaObject);
        // The program's own search window.
        QCOMPARE(dm.ClasseFormPesquisa(), &T_FrmModeloPesquisa::staticMetaObject);
    }

    void filtrarPorId()
    {
        TDmClienteTipo dm;
        dm.FiltrarPorId(3);
        // FiltrarPorId rewrites the dataset's SQL with a WHERE clause on the key, written with
        // spaces on both sides.
        QVERIFY(dm.dts->sql().contains(QLatin1String(" WHERE ct.IdClienteTipo = 3 ")));
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("NomeClienteTipo"))->asString(),
                 QStringLiteral("Funcionário"));
        // The derived flag is Yes/No text. Type 3, with a negative limit of 50,00, reads "Sim".
        // Type 1, with 0, reads "Não".
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_StPermiteSaldoNegativo"))->asString(),
                 QStringLiteral("Sim"));
        // A second filter replaces the first, and reopening shows type 1.
        dm.FiltrarPorId(1);
        dm.dts->open();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_StPermiteSaldoNegativo"))->asString(),
                 QStringLiteral("Não"));
    }

    // --- the register from the keyboard -------------------------------------------------------------

    void lista()
    {
        TFrmClienteTipo form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Tipos de cliente"));
        QCOMPARE(form.PageControlCadastro->tabText(0), QStringLiteral("Tipos de cliente"));
        // Ordered by name; money as ",0.00" with zero shown.
        QCOMPARE(linhas(form.grdClienteTipo),
                 QStringList({"Aluno|30,00|0,00|Não", "Coordenação pedagógica|0,00|0,00|Não",
                              "Funcionário|100,00|50,00|Sim", "Responsável|100,00|0,00|Não",
                              "Secretaria|0,00|0,00|Não"}));
        // Column 3 holds the derived flag, after the name and the two limits.
        QCOMPARE(form.grdClienteTipo->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Permite saldo negativo"));
        // The edits show the first row in name order, whose daily limit is 30,00.
        QCOMPARE(form.edtValorMaximoConsumoDiario->text(), QStringLiteral("30,00"));
        QCOMPARE(form.edtValorMaximoConsumoDiario->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(form.edtNomeClienteTipo->maxLength(), 30);
    }

    void insertWithF2SavesWithF5()
    {
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // F2 raises nothing, puts the dataset in Insert and moves focus to the name.
        QCOMPARE(tecla(&form, Qt::Key_F2), QString());
        QCOMPARE(form.DmClienteTipo->dts->state(), db::DataSet::State::Insert);
        QCOMPARE(form.focusWidget(), form.edtNomeClienteTipo);
        QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("Visitante"));
        // The comma is the decimal separator. "1234,5" is stored as 1234.5 and displayed as
        // 1.234,50, with a point grouping the thousands.
        digitar(form.edtValorMaximoConsumoDiario, QStringLiteral("1234,5"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(form.DmClienteTipo->dts->state(), db::DataSet::State::Browse);
        // The new key; the empty negative limit is stored as 0.
        QCOMPARE(
            contar(QStringLiteral("WHERE IdClienteTipo = 6 AND NomeClienteTipo = 'Visitante' AND "
                                  "ValorMaximoConsumoDiario = 1234.5 AND ValorMaximoNegativoPermitido = 0")),
            1);
        // The new key, 6, is read back into the form after the save.
        QCOMPARE(campo(form, QStringLiteral("IdClienteTipo")), QStringLiteral("6"));
        QCOMPARE(widgets::displayTextOf(form.edtValorMaximoConsumoDiario->field()),
                 QStringLiteral("1.234,50"));
        // The negative limit that was left empty shows as 0,00 after the save.
        QCOMPARE(form.edtValorMaximoNegativoPermitido->text(), QStringLiteral("0,00"));
        QVERIFY(linhas(form.grdClienteTipo).contains(QStringLiteral("Visitante|1.234,50|0,00|Não")));
    }

    void requiredFieldMessage()
    {
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        tecla(&form, Qt::Key_F2);
        // Every missing required field gets its own line, each ended by CR LF.
        QCOMPARE(tecla(&form, Qt::Key_F5),
                 QStringLiteral("O campo Nome do tipo de cliente não foi informado.\r\n"
                                "O campo Valor máximo de consumo diário não foi "
                                "informado.\r\n"));
        // A refused save keeps the dataset in Insert, so the operator can still complete it.
        QCOMPARE(form.DmClienteTipo->dts->state(), db::DataSet::State::Insert);
        QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("Visitante"));
        QCOMPARE(tecla(&form, Qt::Key_F5),
                 QStringLiteral("O campo Valor máximo de consumo diário não foi informado.\r\n"));
        // Neither refusal wrote a row. The F6 that follows cancels the insert, and the grid keeps
        // five rows.
        QCOMPARE(contar(QString()), 5);
        QCOMPARE(tecla(&form, Qt::Key_F6), QString());
        QCOMPARE(form.DmClienteTipo->dts->recordCount(), 5);
    }

    void editWithF4CancelWithF6()
    {
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // locate puts the form on type 3, so F4 edits that record.
        QVERIFY(form.DmClienteTipo->dts->locate(QStringLiteral("IdClienteTipo"), 3));
        QCOMPARE(tecla(&form, Qt::Key_F4), QString());
        QCOMPARE(form.DmClienteTipo->dts->state(), db::DataSet::State::Edit);
        digitar(form.edtNomeClienteTipo, QStringLiteral("Professor"));
        QCOMPARE(tecla(&form, Qt::Key_F6), QString());
        QCOMPARE(form.DmClienteTipo->dts->state(), db::DataSet::State::Browse);
        // Cancelling restores the original name in the form, and nothing reaches the table.
        QCOMPARE(campo(form, QStringLiteral("NomeClienteTipo")), QStringLiteral("Funcionário"));
        QCOMPARE(contar(QStringLiteral("WHERE NomeClienteTipo = 'Professor'")), 0);

        // An emptied negative limit is saved as 0: the type no longer allows a negative balance.
        tecla(&form, Qt::Key_F4);
        digitar(form.edtValorMaximoNegativoPermitido, QString());
        // After digitar with an empty text has selected the whole value, Backspace deletes it,
        // leaving the field empty.
        QTest::keyClick(form.edtValorMaximoNegativoPermitido, Qt::Key_Backspace);
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(contar(QStringLiteral("WHERE IdClienteTipo = 3 AND ValorMaximoNegativoPermitido = 0")), 1);
        // After the save, the derived flag is recomputed to "Não".
        QCOMPARE(campo(form, QStringLiteral("_StPermiteSaldoNegativo")), QStringLiteral("Não"));
    }

    void negativeLimitRefused()
    {
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.DmClienteTipo->dts->locate(QStringLiteral("IdClienteTipo"), 1));
        tecla(&form, Qt::Key_F4);
        digitar(form.edtValorMaximoNegativoPermitido, QStringLiteral("-1"));
        // Saving -1 is refused, and the raw message is translated before it is compared.
        const QString erro = tecla(&form, Qt::Key_F5);
        QCOMPARE(traduzido(erro),
                 QStringLiteral("Não foi possível gravar a informação, o Valor máximo para saldo "
                                "negativo não pode ser menor que zero."));
        // The dataset stays in Edit, and no row with a negative limit exists.
        QCOMPARE(form.DmClienteTipo->dts->state(), db::DataSet::State::Edit);
        QCOMPARE(contar(QStringLiteral("WHERE ValorMaximoNegativoPermitido < 0")), 0);
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("restantes");
        // Type 6 has no customers. Confirming leaves 5 types, and refusing keeps all 6. Type 1 has
        // customers, so even after confirmation it stays and the dependent-data message appears.
        QTest::newRow("sem vinculos") << 6 << "Sim" << QString() << 5;
        QTest::newRow("nao confirmada") << 6 << "Não" << QString() << 6;
        QTest::newRow("com clientes")
            << 1 << "Sim"
            << "Não foi possível excluir o registro por existir informação dependente na tabela \"Cliente\"."
            << 6;
    }

    void deleteRow()
    {
        QFETCH(int, id);
        QFETCH(QString, resposta);
        QFETCH(QString, erro);
        QFETCH(int, restantes);
        // Each data row starts by adding type 6 with no dependents, so every case begins with six
        // types.
        m_amb.executar(QStringLiteral("INSERT INTO TbClienteTipo VALUES ( 6, 'Visitante', 0, 0 )"));
        TFrmClienteTipo form;
        form.show();
        QVERIFY(form.DmClienteTipo->dts->locate(QStringLiteral("IdClienteTipo"), id));
        // The answer is queued before F3, so the confirmation dialog is answered without waiting.
        m_amb.dialogos->clicar(resposta);
        const QString mensagem = tecla(&form, Qt::Key_F3);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Confirma a exclusão?"));
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Mensagem de confirmação"));
        // A message is translated only when there is one, so a clean delete compares as an empty
        // string.
        QCOMPARE(mensagem.isEmpty() ? QString() : traduzido(mensagem), erro);
        QCOMPARE(contar(QString()), restantes);
        // The form's dataset must agree with the table: a deleted row leaves the grid and a
        // refused one stays.
        QCOMPARE(form.DmClienteTipo->dts->recordCount(), restantes);
    }

    void permissions_data()
    {
        QTest::addColumn<int>("nivel");
        // Level 0 is no access, 1 is read only and 2 is write.
        QTest::newRow("nenhum") << 0;
        QTest::newRow("leitura") << 1;
        QTest::newRow("gravacao") << 2;
    }

    void permissions()
    {
        QFETCH(int, nivel);
        // The level is set before the form is built, so the form is created under it.
        Ambiente::niveis({{TFrmClienteTipo::Funcionalidade, nivel}});
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // At level 0 the pages are hidden and only the message shows. The editing actions appear
        // only from level 2.
        QCOMPARE(form.PageControlCadastro->isVisible(), nivel > 0);
        QCOMPARE(form.lblMensagem->isVisible(), nivel == 0);
        T_FrmModeloCadastroToolbar *t = form.ToolbarClienteTipo;
        for (QAction *a : {t->actDataSetInsert, t->actDataSetDelete, t->actDataSetEdit, t->actDataSetPost,
                           t->actDataSetCancel})
            QCOMPARE(a->isVisible(), nivel > 1);
        if (nivel == 0) {
            QCOMPARE(form.lblMensagem->text(),
                     QStringLiteral("Você não tem permissão para acessar as informações deste formulário."));
            return;
        }
        // The audit action is visible at both read and write levels.
        QVERIFY(t->actAuditoria->isVisible());
        // Neither F2 nor typing changes anything where the operator may only read.
        tecla(&form, Qt::Key_F2);
        form.edtNomeClienteTipo->setFocus();
        QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("x"));
        // At level 2, F2 enters Insert. At level 1 the dataset stays in Browse despite the key
        // press and the typing.
        QCOMPARE(form.DmClienteTipo->dts->state(),
                 nivel > 1 ? db::DataSet::State::Insert : db::DataSet::State::Browse);
    }

    // --- the audit of the current type --------------------------------------------------------------

    void auditOfChangesJustMade()
    {
        // The program's clock is fixed before the insert and moved on before the edit, so each
        // audit row carries a known, distinct time.
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 15, 30)));
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        tecla(&form, Qt::Key_F2);
        QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("Visitante"));
        digitar(form.edtValorMaximoConsumoDiario, QStringLiteral("10"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 16)));
        tecla(&form, Qt::Key_F4);
        digitar(form.edtNomeClienteTipo, QStringLiteral("Visitantes"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());

        QString legenda;
        QStringList vistas;
        // The audit window opens through the dialog service. The answerer finds it among all
        // widgets by object name, copies its title and rows, saves a picture when an environment
        // variable names a folder, and closes it.
        DialogService::setAnswerer([&](const DialogRequest &r) {
            for (QWidget *w : QApplication::allWidgets()) {
                auto *janela = qobject_cast<TFrmAuditoriaTabela *>(w);
                if (!janela || janela->objectName() != r.window)
                    continue;
                legenda = janela->windowTitle();
                vistas = linhas(janela->grdAuditoria);
                if (const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS"); !destino.isEmpty()) {
                    janela->show();
                    (void)QTest::qWaitForWindowExposed(janela);
                    janela->grab().save(destino + QStringLiteral("/FrmAuditoriaTabela_ClienteTipo.png"));
                }
            }
            return DialogAnswer::fechar();
        });
        form.ToolbarClienteTipo->actAuditoria->trigger();
        // The answerer is cleared right after the trigger, so it cannot answer dialogs in later
        // tests.
        DialogService::setAnswerer({});
        // The title carries the record's current name, the one set by the edit.
        QCOMPARE(legenda, QStringLiteral("Auditoria - Visitantes"));
        QCOMPARE(vistas,
                 QStringList({"10/12/2026 09:15:30|Inserção|admin", "10/12/2026 09:16:00|Alteração|admin"}));
    }

    // --- sectors --------------------------------------------------------------------------------------

    void sectorsInTheWarehouse()
    {
        // In the warehouse module the same form becomes the sector register. The money edits and
        // their labels are hidden, and the grid keeps only the name and the flag.
        m_amb.acesso->ModuloAtual = QStringLiteral("amx");
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Setores"));
        QCOMPARE(form.PageControlCadastro->tabText(0), QStringLiteral("Setores"));
        QCOMPARE(form.lblTiposCliente->text(), QStringLiteral("Setores"));
        QCOMPARE(form.lblNomeClienteTipo->text(), QStringLiteral("Nome do setor"));
        QVERIFY(!form.edtValorMaximoConsumoDiario->isVisible());
        QVERIFY(!form.edtValorMaximoNegativoPermitido->isVisible());
        QVERIFY(!form.lblValorMaximoConsumoDiario->isVisible());
        QCOMPARE(linhas(form.grdClienteTipo).first(), QStringLiteral("Aluno|Não"));
        QCOMPARE(form.grdClienteTipo->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Nome do setor"));
        if (const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS"); !destino.isEmpty())
            form.grab().save(destino + QStringLiteral("/FrmClienteTipo_Setores.png"));
        // A new sector needs only its name: both limits start at 0.
        tecla(&form, Qt::Key_F2);
        QTest::keyClicks(form.edtNomeClienteTipo, QStringLiteral("Biblioteca"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(
            contar(QStringLiteral("WHERE NomeClienteTipo = 'Biblioteca' AND ValorMaximoConsumoDiario = 0 "
                                  "AND ValorMaximoNegativoPermitido = 0")),
            1);
    }

    // --- quick insert from the search ----------------------------------------------------------------

    void quickInsert()
    {
        TDmClienteTipo dm;
        T_FrmModeloPesquisa pesquisa(&dm);
        pesquisa.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pesquisa));
        QVERIFY(!pesquisa.btnInserir->isHidden());
        QTest::keyClicks(pesquisa.edtPesquisa, QStringLiteral("Visitante"));
        // The timer's slot is called directly, so the search runs now instead of after the timer
        // delay.
        pesquisa.TimerPesquisaTimer();
        QVERIFY(dm.dtsPesquisa->isEmpty());
        QString legenda;
        QString nomeInicial;
        DialogService::setAnswerer([&](const DialogRequest &r) {
            for (QWidget *w : QApplication::allWidgets()) {
                auto *cadastro = qobject_cast<TFrmClienteTipo *>(w);
                if (!cadastro || cadastro->objectName() != r.window)
                    continue;
                legenda = cadastro->windowTitle();
                // The insert form opens with the searched text already in the name.
                nomeInicial = campo(*cadastro, QStringLiteral("NomeClienteTipo"));
                // With the name prefilled, only the daily limit is still missing. It is set
                // directly on the field, and then F5 saves through the form's own key handling.
                cadastro->DmClienteTipo->dts->fieldByName(QStringLiteral("ValorMaximoConsumoDiario"))
                    ->setValue(QVariant::fromValue(Money::fromInt(20)));
                cadastro->ExecutarAcaoPorTecla(QStringLiteral("F5"));
            }
            return DialogAnswer::fechar();
        });
        pesquisa.btnInserir->click();
        DialogService::setAnswerer({});
        QCOMPARE(legenda, QStringLiteral("Inserindo dados no cadastro de tipo de cliente"));
        QCOMPARE(nomeInicial, QStringLiteral("Visitante"));
        QCOMPARE(contar(QStringLiteral("WHERE IdClienteTipo = 6 AND NomeClienteTipo = 'Visitante'")), 1);
        // After the quick insert, the search dialog is accepted and its result points at the new
        // key, 6.
        QCOMPARE(pesquisa.result(), int(QDialog::Accepted));
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo"))->asInteger(), 6);
    }

    // --- how it looks ---------------------------------------------------------------------------------

    void screenshot()
    {
        TFrmClienteTipo form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The dataset is moved to record number 3 before any picture is taken.
        form.DmClienteTipo->dts->setRecNo(3);
        if (const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS"); !destino.isEmpty()) {
            form.grab().save(destino + QStringLiteral("/FrmClienteTipo.png"));
            tecla(&form, Qt::Key_F2);
            form.grab().save(destino + QStringLiteral("/FrmClienteTipo_Inserindo.png"));
            tecla(&form, Qt::Key_F6);
        }
        // This check runs whether or not pictures are taken: the grid must be laid out taller than
        // 100 pixels.
        QVERIFY(form.grdClienteTipo->height() > 100);
    }
};

VALTRIX_TEST(TestClienteTipo)
#include "tst_ClienteTipo.moc"
