/*
 * Drives the multiple-search window through DialogService without a user. Mao replaces the dialog
 * answerer: when the framework asks for the modal window, the answerer finds that window among the
 * application's widgets, shows it, runs the test's actions on it, hides it and answers with a
 * close; any other dialog is recorded and answered with its default button. Init registers the
 * TIPOTESTE entity with the module that offers the multiple search, and cleanup removes it. Each
 * test calls PesquisarMultiplo and checks the comma-joined keys it returns, together with what the
 * actions saw.
 */
#include "TestMain.h"

#include "tst_FormModeloTeste.h"

#include "db/DataSetModel.h"
#include "framework/FModeloPesquisaMultipla.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace formteste;

namespace {

// The customer-type module offering the multiple search, as a register's module would.
class TDmTesteTipoMultipla : public TDmTesteTipo, public IPesquisaMultipla
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmTesteTipoMultipla(QObject *parent = nullptr) : TDmTesteTipo(parent) {}
    // An always-false filter keeps the results empty until the user searches.
    void PrepararPesquisaMultipla() override { FiltrarDtsPesquisa(QStringLiteral("WHERE 1 = 0")); }
};

// The same module without the multiple search.
class TDmTesteTipoSemMultipla : public TDmTesteTipo
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmTesteTipoSemMultipla(QObject *parent = nullptr) : TDmTesteTipo(parent) {}
};

// Key under which init registers the module; PesquisarMultiplo looks the module up by it.
const QString Entidade = QStringLiteral("TIPOTESTE");

// The user's hand inside the modal window: runs while the window is shown, then the answer.
struct Mao
{
    // Actions run on each multiple-search window found while a window request is answered.
    std::function<void(T_FrmModeloPesquisaMultipla &)> agir;
    // Window requests, kept so the tests can check how many were made and their titles.
    QList<DialogRequest> janelas;
    // Texts of the non-window dialogs, in the order shown.
    QStringList mensagens;
    // The answerer that was in place before this one; the destructor puts it back, so a Mao must
    // outlive the call under test.
    DialogAnswerer anterior;

    explicit Mao(std::function<void(T_FrmModeloPesquisaMultipla &)> acao) : agir(std::move(acao))
    {
        anterior = DialogService::setAnswerer([this](const DialogRequest &r) {
            if (r.kind != DialogRequest::Kind::Window) {
                mensagens << r.text;
                // qMax turns a negative default button into button 0.
                return DialogAnswer::clicar(qMax(0, r.defaultButton));
            }
            janelas << r;
            // Each window of this class found among all widgets is shown, handed to agir and
            // hidden again before the close answer.
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *janela = qobject_cast<T_FrmModeloPesquisaMultipla *>(w)) {
                    janela->show();
                    agir(*janela);
                    janela->hide();
                }
            }
            return DialogAnswer::fechar();
        });
    }
    ~Mao() { DialogService::setAnswerer(std::move(anterior)); }
};

// Names in NomeClienteTipo for every row, in row order, read by column index.
QStringList nomes(const db::DataSet *d)
{
    QStringList lista;
    const int coluna = d->fieldByName(QStringLiteral("NomeClienteTipo"))->index();
    for (int i = 0; i < d->recordCount(); ++i)
        lista << d->valueAt(i, coluna).toString();
    return lista;
}

} // namespace

class TestPesquisaMultipla : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        T_FrmModeloPesquisaMultipla::RegistrarEntidade(Entidade, &TDmTesteTipoMultipla::staticMetaObject);
    }
    void cleanup()
    {
        T_FrmModeloPesquisaMultipla::RemoverEntidade(Entidade);
        m_amb.fechar();
    }

    // Search, gather and confirm; "-->" steps down the results and never selects a row twice.
    void selectAndConfirm_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("adicionar"); // result rows, in order; -1 removes the current selection
        QTest::addColumn<QStringList>("selecao");
        QTest::addColumn<QString>("resultado");
        // Results for "o": Aluno (1), Coordenação pedagógica (5), Funcionário (3), Responsável (2),
        // Visitante (6), Visitante (7).
        QTest::newRow("one") << "o" << QList<int>{2} << QStringList{"Funcionário"} << "3";
        // Adding a row that is already selected leaves a single copy.
        QTest::newRow("twice the same") << "o" << QList<int>{2, 2} << QStringList{"Funcionário"} << "3";
        QTest::newRow("several in order")
            << "o" << QList<int>{3, 1} << QStringList{"Responsável", "Coordenação pedagógica"} << "2,5";
        // Removing after the two adds leaves only Responsável, key 2.
        QTest::newRow("removed") << "o" << QList<int>{3, 1, -1} << QStringList{"Responsável"} << "2";
        // Two records that share a description are two records.
        QTest::newRow("same name") << "Visit" << QList<int>{0, 1} << QStringList{"Visitante", "Visitante"}
                                   << "6,7";
    }

    void selectAndConfirm()
    {
        QFETCH(QString, texto);
        QFETCH(QList<int>, adicionar);
        QFETCH(QStringList, selecao);
        QFETCH(QString, resultado);
        // Two types sharing the name Visitante, keys 6 and 7, for the same-name row.
        m_amb.banco.executar(QStringLiteral("INSERT INTO TbClienteTipo (IdClienteTipo, NomeClienteTipo) "
                                            "VALUES (6, 'Visitante'), (7, 'Visitante')"));
        QStringList vistos;
        Mao mao([&](T_FrmModeloPesquisaMultipla &janela) {
            // Return in the text box runs the search.
            QTest::keyClicks(janela.edtPesquisa, texto);
            QTest::keyClick(janela.edtPesquisa, Qt::Key_Return);
            db::DataSet *lista = janela.ModuloPesquisa()->dtsPesquisa;
            for (int linha : adicionar) {
                if (linha < 0) {
                    janela.btnRemover->click();
                    continue;
                }
                // recNo counts from 1 while the data rows count from 0.
                lista->setRecNo(linha + 1);
                janela.btnAdicionar->click();
            }
            // Selection names are read before OK closes the window.
            vistos = nomes(janela.ModuloSelecionado()->dtsPesquisa);
            janela.btnOK->click();
        });
        // Keys come back comma-joined in the order added: rows 3 then 1 of the "o" results give
        // "2,5".
        QCOMPARE(T_FrmModeloPesquisaMultipla::PesquisarMultiplo(Entidade), resultado);
        QCOMPARE(vistos, selecao);
        QCOMPARE(mao.janelas.size(), 1);
        QCOMPARE(mao.janelas.first().title, QStringLiteral("Pesquisar no tipo de cliente"));
        // Nothing of the selection reached the server.
        QCOMPARE(m_amb.contar(QString()), 7);
    }

    void cancelGivesNothing()
    {
        // A row added and then cancelled gives an empty string.
        Mao mao([](T_FrmModeloPesquisaMultipla &janela) {
            QTest::keyClicks(janela.edtPesquisa, QStringLiteral("a"));
            janela.btnPesquisar->click();
            janela.btnAdicionar->click();
            QVERIFY(!janela.ModuloSelecionado()->dtsPesquisa->isEmpty());
            janela.btnCancelar->click();
        });
        QCOMPARE(T_FrmModeloPesquisaMultipla::PesquisarMultiplo(Entidade), QString());
        QCOMPARE(mao.janelas.size(), 1);
    }

    // An entity nobody registered shows no window.
    void unknownEntity()
    {
        // QFAIL fails the test if any window is handed over.
        Mao mao([](T_FrmModeloPesquisaMultipla &) { QFAIL("no window expected"); });
        QCOMPARE(T_FrmModeloPesquisaMultipla::PesquisarMultiplo(QStringLiteral("FORNECEDOR")), QString());
        QVERIFY(mao.janelas.isEmpty());
    }

    void refusals()
    {
        QString erroOK;
        QString rotulo;
        Mao mao([&](T_FrmModeloPesquisaMultipla &janela) {
            rotulo = janela.lblPesquisa->text();
            // Enter with nothing typed.
            QTest::keyClick(janela.grdPesquisa, Qt::Key_Return);
            // Confirming with an empty selection throws, and the window stays open.
            erroOK = erroDe([&] { janela.Confirmar(); });
            QVERIFY(janela.isVisible());
        });
        T_FrmModeloPesquisaMultipla::PesquisarMultiplo(Entidade);
        // Searching with no text is refused through a message dialog, and the label names F9.
        QCOMPARE(rotulo, QStringLiteral("Informe o nome do tipo de cliente (F9)"));
        QCOMPARE(mao.mensagens, QStringList{"Informe o nome do tipo de cliente."});
        QCOMPARE(erroOK, QStringLiteral("Não há nenhum registro selecionado."));

        T_FrmModeloPesquisaMultipla janela;
        // A module class without IPesquisaMultipla is refused by Exibir.
        QCOMPARE(erroDe([&] { janela.Exibir(&TDmTesteTipoSemMultipla::staticMetaObject); }),
                 QStringLiteral("A classe TDmTesteTipoSemMultipla não herda a interface IPesquisaMultipla."));
    }

    // Double click adds; rows already chosen are drawn in italics; F9 goes back to the text.
    void italicsAndKeys()
    {
        QList<bool> italicos;
        bool focoTexto = false;
        int linhaAtual = 0;
        Mao mao([&](T_FrmModeloPesquisaMultipla &janela) {
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QTest::keyClicks(janela.edtPesquisa, QStringLiteral("o"));
            QTest::keyClick(janela.edtPesquisa, Qt::Key_Return);
            // Row 1 of the "o" results, Coordenação pedagógica.
            const QModelIndex celula = janela.grdPesquisa->model()->index(1, 0);
            const QPoint ponto = janela.grdPesquisa->visualRect(celula).center();
            // A real double click: a click, then the second press.
            QTest::mouseClick(janela.grdPesquisa->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(janela.grdPesquisa->viewport(), Qt::LeftButton, {}, ponto);
            // The cursor moved on to the next result.
            linhaAtual = janela.ModuloPesquisa()->dtsPesquisa->recNo();
            // Only the row just added, row 1, is drawn in italics; rows 0 and 2 are not.
            for (int linha = 0; linha < 3; ++linha)
                italicos << janela.grdPesquisa->model()
                                ->index(linha, 0)
                                .data(Qt::FontRole)
                                .value<QFont>()
                                .italic();
            // F9 on the grid moves focus back to the text box.
            QTest::keyClick(janela.grdPesquisa, Qt::Key_F9);
            focoTexto = janela.focusWidget() == janela.edtPesquisa;
            // Removing the selection clears the italics on row 1, giving the fourth false.
            janela.btnRemover->click();
            italicos << janela.grdPesquisa->model()->index(1, 0).data(Qt::FontRole).value<QFont>().italic();
        });
        T_FrmModeloPesquisaMultipla::PesquisarMultiplo(Entidade);
        QCOMPARE(italicos, (QList<bool>{false, true, false, false}));
        QVERIFY(focoTexto);
        // recNo 3 is row 2, the one after the row added.
        QCOMPARE(linhaAtual, 3);
    }

    void screenshot()
    {
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        Mao mao([&](T_FrmModeloPesquisaMultipla &janela) {
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QTest::keyClicks(janela.edtPesquisa, QStringLiteral("o"));
            janela.btnPesquisar->click();
            janela.btnAdicionar->click();
            janela.btnAdicionar->click();
            // An image is saved only when the screenshots variable names a directory.
            if (!destino.isEmpty())
                janela.grab().save(destino + QStringLiteral("/FrmModeloPesquisaMultipla.png"));
            // With the window exposed, the selection grid must be wider than 200 pixels.
            QVERIFY(janela.grdSelecionado->width() > 200);
        });
        T_FrmModeloPesquisaMultipla::PesquisarMultiplo(Entidade);
    }
};

VALTRIX_TEST(TestPesquisaMultipla)
#include "tst_PesquisaMultipla.moc"
