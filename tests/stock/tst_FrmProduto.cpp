/*
 * Drives the product register window and its search window as an operator would, with function
 * keys and typed text, and checks the merge of a duplicate product. In init, each test gets a
 * freshly opened demo database logged in as admin. In cleanup, it is closed and the form's
 * class-wide recipe hook is cleared. Dialog answers are queued on m_amb.dialogos before the key
 * that raises the question, and the shown texts are read back from it afterwards. Keys go through
 * tecla, whose empty result means no message appeared.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FModeloExcluirDuplicado.h"
#include "shell/RegistroTelas.h"
#include "stock/DProduto.h"
#include "stock/DProdutoEstoque.h"
#include "stock/FProduto.h"
#include "stock/FProdutoPesquisa.h"
#include "widgets/DbComboBox.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The product register and search window driven by the keyboard, and the merge of a duplicate
// product, on the demo school.
class TestFrmProduto : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // Sends the key to whichever child has focus, falling back to the window itself, and returns
    // the text of any message the key caused, empty when there was none.
    static QString tecla(QWidget *janela, Qt::Key key)
    {
        QWidget *alvo = janela->focusWidget() ? janela->focusWidget() : janela;
        return mensagemDe([&] { QTest::keyClick(alvo, key); });
    }

    // Types into a box as the operator would (accents included: the first key starts the edit).
    static void digitar(QLineEdit *campo, const QString &texto)
    {
        campo->setFocus();
        campo->selectAll();
        // The first key puts the field's record into editing; selecting again lets insert replace
        // that X with the whole text.
        QTest::keyClick(campo, Qt::Key_X);
        campo->selectAll();
        campo->insert(texto);
    }

    static void guardar(QWidget *janela, const QString &nome)
    {
        // A screenshot is saved only when VALTRIX_SCREENSHOTS names a folder; otherwise nothing is
        // written.
        if (const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS"); !destino.isEmpty())
            janela->grab().save(destino + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }

    QString texto(const QString &sql) const { return m_amb.valor(sql).toString(); }
    int inteiro(const QString &sql) const { return m_amb.valor(sql).toInt(); }

    // The filter takes effect only when the dataset is opened, so both steps are needed before the
    // form shows the product.
    static void carregar(TFrmProduto &form, int idProduto)
    {
        form.DmProduto->FiltrarPorId(idProduto);
        form.DmProduto->dts->open();
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
    }
    void cleanup()
    {
        // AbrirReceita belongs to the class, not to one form, so it is reset here to keep one
        // test's hook from reaching the next.
        TFrmProduto::AbrirReceita = nullptr;
        m_amb.fechar();
    }

    void registradoNoMenu() { QVERIFY(TRegistroTelas::Existe(QStringLiteral("TFrmProduto"))); }

    // Vendas shows the product page, while almoxarifado and fardamento show the material page
    // instead; all three keep the stock page.
    void paginasPorModulo_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<bool>("material");
        QTest::newRow("vendas") << "vda" << false;
        QTest::newRow("almoxarifado") << "amx" << true;
        QTest::newRow("fardamento") << "fdt" << true;
    }

    void paginasPorModulo()
    {
        QFETCH(QString, modulo);
        QFETCH(bool, material);
        // The module is set before the form is created, so the form is built for that module.
        m_amb.acesso->ModuloAtual = modulo;
        TFrmProduto form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTabWidget *abas = form.PageControlCadastro;
        QCOMPARE(abas->isTabVisible(abas->indexOf(form.TabProduto)), !material);
        QCOMPARE(abas->isTabVisible(abas->indexOf(form.TabMaterial)), material);
        QVERIFY(abas->isTabVisible(abas->indexOf(form.TabEstoque)));
        QCOMPARE(form.windowTitle(),
                 material ? QStringLiteral("Cadastro de material") : QStringLiteral("Cadastro de produto"));
        QCOMPARE(form.lblNomeEstoque->text(),
                 material ? QStringLiteral("Nome do material") : QStringLiteral("Nome do produto"));
        QCOMPARE(form.edtTipoEstoque->isHidden(), material);
        QVERIFY(form.DmProduto->dts->isEmpty());
        // A new material is final and free unless typed otherwise.
        QCOMPARE(tecla(&form, Qt::Key_F2), QString());
        // F2 appended a record, so its defaults are read straight from the dataset: type FIN only
        // for material, active, and not a meal product.
        db::DataSet *d = form.DmProduto->dts;
        QCOMPARE(d->fieldByName(QStringLiteral("TipoProduto"))->asString(),
                 material ? QStringLiteral("FIN") : QString());
        QVERIFY(d->fieldByName(QStringLiteral("StAtivo"))->asBoolean());
        QVERIFY(!d->fieldByName(QStringLiteral("StProdutoRefeicao"))->asBoolean());
        guardar(&form, QStringLiteral("FrmProduto_") + modulo);
        QCOMPARE(tecla(&form, Qt::Key_F6), QString());
    }

    // Without a code the operator is asked; "Não" keeps the editor open with nothing saved, "Sim"
    // stores the code the server generates.
    void codigoGerado()
    {
        TFrmProduto form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int antes = inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProduto"));
        QCOMPARE(tecla(&form, Qt::Key_F2), QString());
        // After F2, focus starts in the code box, which is left empty here so the save has to ask
        // about a code.
        QCOMPARE(QApplication::focusWidget(), form.edtCodigoProduto);
        digitar(form.edtNomeProduto, QStringLiteral("Empadão de frango"));
        form.cbxTipoProduto->setFocus();
        // Steps the combo down until the dataset holds PRE, stopping at index 3 so a missing
        // option ends the loop instead of spinning forever.
        while (form.DmProduto->dts->fieldByName(QStringLiteral("TipoProduto"))->asString() !=
                   QLatin1String("PRE") &&
               form.cbxTipoProduto->currentIndex() < 3)
            QTest::keyClick(form.cbxTipoProduto, Qt::Key_Down);
        QCOMPARE(form.cbxTipoProduto->currentText(), QStringLiteral("Preparado na cantina"));
        // The price is typed with a decimal comma and is read back from the table as 12.50.
        digitar(form.edtValorPrecoVenda, QStringLiteral("12,5"));
        digitar(form.edtDescricaoUnidade, QStringLiteral("FATIA"));
        QVERIFY(form.memDescricaoPreparoReceita->isEnabled());
        // The answer is queued before F5 because the question is raised during the save; with Não
        // the record stays in editing and nothing is inserted.
        m_amb.dialogos->clicar(QStringLiteral("Não"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("O código do produto não foi informado, deseja que o sistema gere um código "
                                "automaticamente?"));
        QVERIFY(form.DmProduto->dts->isEditing());
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProduto")), antes);

        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        // After Sim the record has left editing and holds a whole-number code, and the window
        // title then carries the product name.
        QVERIFY(!form.DmProduto->dts->isEditing());
        const QString codigo = form.DmProduto->dts->fieldByName(QStringLiteral("CodigoProduto"))->asString();
        QVERIFY2(EhNumeroInteiro(codigo), qPrintable(codigo));
        QCOMPARE(
            texto(QStringLiteral("SELECT TipoProduto + '|' + CodigoProduto + '|' + CAST(ValorPrecoVenda AS "
                                 "VARCHAR(20)) FROM TbProduto WHERE NomeProduto = 'Empadão de frango'")),
            QStringLiteral("PRE|") + codigo + QStringLiteral("|12.50"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Cadastro de produto - Empadão de frango"));
    }

    // An ingredient asks on every save, even when only the price changed; the type drives the
    // enabling of the recipe text and the price.
    void ingredienteDeReceita()
    {
        TFrmProduto form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Product 9 is used in a recipe, so the price and the recipe text start disabled.
        carregar(form, 9);
        QVERIFY(!form.edtValorPrecoVenda->isEnabled());
        QVERIFY(!form.memDescricaoPreparoReceita->isEnabled());
        QCOMPARE(tecla(&form, Qt::Key_F4), QString());
        m_amb.dialogos->clicar(QStringLiteral("Não"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral(
                     "Este produto está associado a uma receita. Deseja realmente efetuar a alteração?"));
        QVERIFY(form.DmProduto->dts->isEditing());
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QVERIFY(!form.DmProduto->dts->isEditing());
        // Two dialogs means the question came on both saves, the refused one and the accepted one.
        QCOMPARE(m_amb.dialogos->count(), 2);
    }

    void nomeRepetidoSoAvisa()
    {
        TFrmProduto form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(tecla(&form, Qt::Key_F2), QString());
        digitar(form.edtNomeProduto, QStringLiteral("Água mineral"));
        // Moving focus off the name triggers the duplicate check; the warning is shown once and
        // the new record stays in editing.
        form.edtDescricaoUnidade->setFocus();
        QCOMPARE(m_amb.dialogos->count(), 1);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Produto já cadastrado."));
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Atenção"));
        QVERIFY(form.DmProduto->dts->isEditing());
    }

    // The stock page lists every stock place of the product; only the minimum can be changed.
    void paginaEstoque()
    {
        TFrmProduto form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        carregar(form, 1);
        // Product 1 has two stock rows, and the first one listed in the grid is Cantina Central.
        form.PageControlCadastro->setCurrentWidget(form.TabEstoque);
        QCOMPARE(form.DmProdutoEstoque->dts->recordCount(), 2);
        // Only the toolbar's custom action stays visible, so rows cannot be inserted or deleted
        // from this page.
        QVERIFY(!form.ToolbarEstoque->actDataSetInsert->isVisible());
        QVERIFY(!form.ToolbarEstoque->actDataSetDelete->isVisible());
        QVERIFY(form.ToolbarEstoque->actCustom1->isVisible());
        QCOMPARE(form.grdEstoque->model()->index(0, 0).data().toString(), QStringLiteral("Cantina Central"));
        QCOMPARE(tecla(&form, Qt::Key_F4), QString());
        // F4 on this page edits the selected stock row and moves focus to the minimum.
        QCOMPARE(QApplication::focusWidget(), form.edtQtdeEstoqueMinimo);
        digitar(form.edtQtdeEstoqueMinimo, QStringLiteral("12"));
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(texto(QStringLiteral("SELECT CAST(QtdeEstoqueMinimo AS INT) FROM TbProdutoEstoque "
                                      "WHERE IdProduto = 1 AND IdCantina = 1")),
                 QStringLiteral("12"));
        guardar(&form, QStringLiteral("FrmProduto_Estoque"));
    }

    // The search window remembers its check box per workstation and searches again when clicked.
    void pesquisaQualquerTrecho()
    {
        // The setting is written before the window is built, because the window reads the check
        // box state when constructed.
        GravarIniInteiro(QStringLiteral("Generico"), TFrmProdutoPesquisa::ChaveNomeParcial, 1);
        TDmProduto dm;
        {
            TFrmProdutoPesquisa janela(&dm);
            QCOMPARE(janela.windowTitle(), QStringLiteral("Pesquisar no cadastro de produto"));
            QVERIFY(janela.chkNomeParcial->isChecked());
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            janela.edtPesquisa->setText(QStringLiteral("forma"));
            // With the box checked, the text forma finds product 0009.
            janela.Pesquisar();
            QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("CodigoProduto"))->asString(),
                     QStringLiteral("0009"));
            guardar(&janela, QStringLiteral("FrmProdutoPesquisa"));
            // Unchecking writes 0 to the ini file and searches again; forma no longer matches, so
            // the results are empty.
            janela.chkNomeParcial->click();
            QCOMPARE(LerIniInteiro(QStringLiteral("Generico"), TFrmProdutoPesquisa::ChaveNomeParcial, -1), 0);
            QVERIFY(dm.dtsPesquisa->isEmpty());
        }
        // The first window is destroyed by here, so this one reads the 0 written by the click.
        TFrmProdutoPesquisa outra(&dm);
        QVERIFY(!outra.chkNomeParcial->isChecked());
    }

    // Merging moves stock, recipes, concluded movement items, sales and orders onto the kept product
    // and removes the other, leaving the movement guard switched on.
    void excluirDuplicado()
    {
        // Product 1 (coxinha) goes into product 2 (pão de queijo).
        m_amb.executar(QStringLiteral("INSERT INTO TbProdutoMovimentacao (IdProdutoMovimentacao, IdCantina, "
                                      "IdUsuario, TipoMovimentacao, "
                                      "StMovimentacaoConcluida) VALUES (900, 1, 1, 'AJU', 0)"));
        // The movement is created open and marked concluded only after its item exists, since the
        // guard checked at the end refuses changes to items of a concluded movement.
        m_amb.executar(
            QStringLiteral("INSERT INTO TbProdutoMovimentacaoItem (IdProdutoMovimentacaoItem, "
                           "IdProdutoMovimentacao, IdProduto, Quantidade) VALUES (900, 900, 1, 2)"));
        m_amb.executar(QStringLiteral("UPDATE TbProdutoMovimentacao SET StMovimentacaoConcluida = 1 "
                                      "WHERE IdProdutoMovimentacao = 900"));
        // Records a sale of product 1 through the stored procedures, so the merge has a sale item
        // to move.
        m_amb.executar(QStringLiteral(
            "DECLARE @v INT, @i INT EXEC SpLancamentoConsumoInserir 1, 1, 1, 0, 0, 0, NULL, @v OUTPUT "
            "EXEC SpLancamentoConsumoItemInserir @v, 1, 1, 5, @i OUTPUT"));
        TDmProduto dm;
        dm.FiltrarPorId(1);
        dm.dts->open();
        // Merges product 1 into 2. No dialog means it succeeded, and the dataset is left on the
        // kept product.
        dm.TransferirRegistro(1, 2);
        QCOMPARE(m_amb.dialogos->count(), 0);
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProduto WHERE IdProduto = 1")), 0);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdProduto"))->asInteger(), 2);
        // 39 + 60 in the central canteen, 12 + 12 at the gym.
        QCOMPARE(
            texto(QStringLiteral("SELECT CAST(QtdeEstoque AS INT) FROM TbProdutoEstoque WHERE IdProduto = 2 "
                                 "AND IdCantina = 1")),
            QStringLiteral("99"));
        QCOMPARE(
            texto(QStringLiteral("SELECT CAST(QtdeEstoque AS INT) FROM TbProdutoEstoque WHERE IdProduto = 2 "
                                 "AND IdCantina = 2")),
            QStringLiteral("24"));
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProdutoEstoque WHERE IdProduto = 1")), 0);
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProdutoReceita WHERE IdProduto = 2")), 1);
        QCOMPARE(inteiro(QStringLiteral("SELECT IdProduto FROM TbProdutoMovimentacaoItem WHERE "
                                        "IdProdutoMovimentacaoItem = 900")),
                 2);
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumoItem WHERE IdProduto = 2")),
                 1);
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbPedido WHERE IdProduto = 2")), 1);
        // The guard is on again.
        QVERIFY(!mensagemDe([&] {
                     m_amb.executar(QStringLiteral("DELETE FROM TbProdutoMovimentacaoItem WHERE "
                                                   "IdProdutoMovimentacaoItem = 900"));
                 }).isEmpty());
    }

    // A merge that fails halfway leaves everything as it was, guard included, and says why.
    void excluirDuplicadoFalho()
    {
        // Both products are in order 1: repointing the order would repeat its key.
        m_amb.executar(
            QStringLiteral("INSERT INTO TbPedido (IdPedido, IdCliente, IdProduto, QuantidadeSolicitada) "
                           "SELECT 1, IdCliente, 5, 1 FROM TbPedido WHERE IdPedido = 1 AND IdProduto = 1"));
        TDmProduto dm;
        dm.FiltrarPorId(1);
        dm.dts->open();
        // Product 5 is also in order 1, so moving product 1's order line onto 5 collides with it
        // and the whole merge is rolled back.
        dm.TransferirRegistro(1, 5);
        QCOMPARE(m_amb.dialogos->count(), 1);
        // The database error text reaches the operator in a single dialog.
        QVERIFY(m_amb.dialogos->last().text.contains(QStringLiteral("PRIMARY KEY")));
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProduto WHERE IdProduto = 1")), 1);
        // Product 5's central stock keeps its earlier 72 and product 1 keeps both stock rows, so
        // the stock step was undone as well.
        QCOMPARE(
            texto(QStringLiteral("SELECT CAST(QtdeEstoque AS INT) FROM TbProdutoEstoque WHERE IdProduto = 5 "
                                 "AND IdCantina = 1")),
            QStringLiteral("72"));
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbProdutoEstoque WHERE IdProduto = 1")), 2);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdProduto"))->asInteger(), 1);
    }

    // The merge window of the register, reached from the toolbar as an operator would.
    void janelaExcluirDuplicado()
    {
        TDmProduto dm;
        QCOMPARE(dm.DescricaoEntidade(), QStringLiteral("Cadastro de produto"));
        // The merge window names the record through this computed field, the name followed by the
        // code.
        QCOMPARE(dm.CampoDSExclusao()->name(), QStringLiteral("_NomeProdutoCodigo"));
        dm.FiltrarPorId(6);
        dm.dts->open();
        // Opened on product 6, the window's delete box names that product.
        T_FrmModeloExcluirDuplicado janela(&dm);
        QVERIFY(janela.EditExcluir->text().contains(QStringLiteral("Barra de chocolate")));
    }
};

VALTRIX_TEST(TestFrmProduto)
#include "tst_FrmProduto.moc"
