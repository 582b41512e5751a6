/*
 * Qt tests for the customer registry. They cover the search-pattern builder, the quick search, the
 * search window's remembered options, the customer form (insert, refused saves, rotating card,
 * photo, module-dependent pages) and screen captures. Every slot runs against a demo environment
 * opened in init and closed in cleanup. Dialog answers are queued before the call that raises
 * them, and results are checked through the form's datasets and by direct SQL through m_amb.valor.
 * jpeg builds images of an exact byte size for the photo limits, and m_tmp holds the files the
 * tests write and read.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"
#include "Comum/PFuncoes.h"
#include "customers/DCliente.h"
#include "customers/DClienteFoto.h"
#include "customers/FCliente.h"
#include "customers/FClientePesquisa.h"
#include "customers/FraDBImage.h"
#include "db/DataSource.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

namespace {

// A small JPEG of a face-like picture, padded with a comment segment to `tamanho` bytes when given.
QByteArray jpeg(int tamanho = 0)
{
    // Draws a fixed picture so every call encodes the same base image before any padding.
    QImage imagem(60, 80, QImage::Format_RGB32);
    imagem.fill(QColor(0xCF, 0xE3, 0xF7));
    QPainter p(&imagem);
    p.setBrush(QColor(0x8A, 0x5A, 0x3C));
    p.drawEllipse(15, 15, 30, 38);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "JPG", 80);
    // Padding happens only when the requested size is larger than the encoded image. A smaller or
    // zero tamanho returns the natural JPEG unchanged.
    if (tamanho > bytes.size()) {
        // FF FE, a two-byte length (itself included), then the comment.
        const int comentario = tamanho - bytes.size() - 4;
        // The two marker bytes, the two length bytes and the filler together make up the shortfall
        // exactly. For example, with tamanho 65536 and a 2000-byte encoding, comentario is 63532,
        // the length field holds 63534, and the result is 65536 bytes.
        QByteArray segmento("\xFF\xFE", 2);
        segmento.append(char(((comentario + 2) >> 8) & 0xFF));
        segmento.append(char((comentario + 2) & 0xFF));
        segmento.append(QByteArray(comentario, 'x'));
        // The segment goes in at offset 2, right after the start-of-image marker, so the padded
        // file still decodes as a JPEG.
        bytes.insert(2, segmento);
    }
    return bytes;
}

} // namespace

class TestCliente : public QObject
{
    Q_OBJECT

    Ambiente m_amb;
    // Holds the files written during foto, and also the captures when VALTRIX_CAPTURAS is empty.
    // Being a member, it lives for the whole test object.
    QTemporaryDir m_tmp;

    static QString tecla(QWidget *janela, Qt::Key key)
    {
        // The key goes to the focused widget so that form shortcuts arrive the way a user's key
        // press would. The result is whatever mensagemDe captures around the click; an empty
        // string means no message.
        QWidget *alvo = janela->focusWidget() ? janela->focusWidget() : janela;
        return mensagemDe([&] { QTest::keyClick(alvo, key); });
    }

    static QString campo(const TFrmCliente &form, const QString &nome)
    {
        // Reads the current row of the form's main dataset as text.
        return form.DmCliente->dts->fieldByName(nome)->asString();
    }

    // Every name the quick search finds.
    QStringList achados(const QString &texto, bool parcial, bool ativos)
    {
        TDmCliente dm;
        dm.PesquisarPorTexto(texto, parcial, ativos);
        dm.dtsPesquisa->setMaxRecords(0);
        dm.dtsPesquisa->open();
        QStringList nomes;
        // Collects NomeCliente from the first row to eof in dataset order. A comparison with a
        // one-element list therefore also asserts that nothing else matched.
        for (dm.dtsPesquisa->first(); !dm.dtsPesquisa->eof(); dm.dtsPesquisa->next())
            nomes << dm.dtsPesquisa->fieldByName(QStringLiteral("NomeCliente"))->asString();
        return nomes;
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
    }
    void cleanup() { m_amb.fechar(); }

    void padraoDaPesquisa_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("parcial");
        QTest::addColumn<QString>("padrao");
        // Each row traces one rule. Words are joined by % with a trailing %, so "ana  maria"
        // becomes 'ana%maria%'. parcial adds a leading %. Separators alone collapse to '%'. Quotes
        // are doubled. %, _ and [ are bracketed, so "100%_[x]" becomes '100[%][_][[]x]%', while ]
        // stays as it is.
        QTest::newRow("words") << "ana  maria" << false << "'ana%maria%'";
        QTest::newRow("any part") << " ana " << true << "'%ana%'";
        QTest::newRow("separators only") << " .-/ " << false << "'%'";
        QTest::newRow("quote") << "d'ávila" << false << "'d''ávila%'";
        QTest::newRow("like characters") << "100%_[x]" << false << "'100[%][_][[]x]%'";
    }

    void padraoDaPesquisa()
    {
        QFETCH(QString, texto);
        QFETCH(bool, parcial);
        QFETCH(QString, padrao);
        // PadraoPesquisa is static, so it is tested without any dataset. The expected value
        // includes the surrounding SQL quotes.
        QCOMPARE(TDmCliente::PadraoPesquisa(texto, parcial), padrao);
    }

    void pesquisaRapida()
    {
        // name words in order, a login, a permanent card
        QCOMPARE(achados(QStringLiteral("ana souza"), false, false), QStringList{QStringLiteral("Ana Beatriz Souza")});
        // Without parcial the pattern is anchored at the start of the name, so "beatriz" alone
        // misses. With parcial, "beatriz sou" finds the same customer.
        QCOMPARE(achados(QStringLiteral("beatriz"), false, false).contains(QStringLiteral("Ana Beatriz Souza")), false);
        QVERIFY(achados(QStringLiteral("beatriz sou"), true, false).contains(QStringLiteral("Ana Beatriz Souza")));
        QCOMPARE(achados(QStringLiteral("3001"), false, false), QStringList{QStringLiteral("Elisa Rocha Martins")});
        QCOMPARE(achados(QStringLiteral("secretaria"), false, false),
                 QStringList{QStringLiteral("Fernanda Alves Ribeiro")});
        // only active ones
        QCOMPARE(achados(QStringLiteral("carla"), false, false), QStringList{QStringLiteral("Carla Mendes Oliveira")});
        // Carla is found without the active filter but not with it.
        QCOMPARE(achados(QStringLiteral("carla"), false, true), QStringList{});
        // typed characters are literal and never change the query
        m_amb.executar(QStringLiteral("UPDATE TbClienteNaoIntegrado SET NomeCliente = 'Zé 100% O''Hara_[x]' "
                                      "WHERE ChaveCliente = 5"));
        // After customer 5 is renamed to a name full of quote and LIKE characters, each fragment
        // must find that customer alone.
        for (const QString &t : {QStringLiteral("zé 100%"), QStringLiteral("o'hara"), QStringLiteral("hara_[x"),
                                 QStringLiteral("% o'hara")})
            QCOMPARE(achados(t, true, false), QStringList{QStringLiteral("Zé 100% O'Hara_[x]")});
        // These miss because % and _ are literal: "1000" is not in the name, "h_ra" does not match
        // "hara", and the injection text is just an absent string.
        QCOMPARE(achados(QStringLiteral("zé 1000"), false, false), QStringList{});
        QCOMPARE(achados(QStringLiteral("h_ra"), true, false), QStringList{});
        QCOMPARE(achados(QStringLiteral("x' OR 1=1 --"), true, false), QStringList{});
    }

    void janelaDePesquisaLembraAsOpcoes()
    {
        TDmCliente dm;
        {
            // Inside the inner block the form is destroyed before the ini is read, so its choices
            // have been saved by then.
            TFrmClientePesquisa form(&dm);
            QVERIFY(!form.chkNomeParcial->isChecked());
            QVERIFY(!form.chkApenasClienteAtivo->isChecked());
            form.edtPesquisa->setText(QStringLiteral("mendes"));
            // Clicking the box reruns the search with the text already set. dtsPesquisa is then
            // open, and every row must show _StAtivo as "Sim".
            form.chkApenasClienteAtivo->click();
            QVERIFY(dm.dtsPesquisa->isActive());
            for (dm.dtsPesquisa->first(); !dm.dtsPesquisa->eof(); dm.dtsPesquisa->next())
                QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("_StAtivo"))->asString(), QStringLiteral("Sim"));
            form.chkNomeParcial->click();
        }
        // Both boxes were checked, so both ini keys under "Generico" are 1. A second window built
        // on the same module starts with both boxes checked.
        QCOMPARE(LerIniInteiro(QStringLiteral("Generico"), TFrmClientePesquisa::ChaveNomeParcial, 0), 1);
        QCOMPARE(LerIniInteiro(QStringLiteral("Generico"), TFrmClientePesquisa::ChaveApenasAtivos, 0), 1);
        TFrmClientePesquisa outra(&dm);
        QVERIFY(outra.chkNomeParcial->isChecked());
        QVERIFY(outra.chkApenasClienteAtivo->isChecked());
        // the window of the customer module is this one
        QCOMPARE(dm.ClasseFormPesquisa(), &TFrmClientePesquisa::staticMetaObject);
        QCOMPARE(dm.TituloPesquisa(), QStringLiteral("Pesquisar no cadastro de cliente"));
    }

    void novoClienteComTipoLimitesEConta()
    {
        TFrmCliente form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Cadastro de cliente"));
        QVERIFY(form.ToolbarCliente->actLocalizar->isVisible());
        // F2 starts a new record with no message and puts focus on the name field, where the typed
        // name goes.
        QCOMPARE(tecla(&form, Qt::Key_F2), QString());
        QCOMPARE(form.focusWidget(), form.edtNomeCliente);
        QTest::keyClicks(form.edtNomeCliente, QStringLiteral("Julia Teste Nova"));
        db::DataSet *d = form.DmCliente->dts;
        d->fieldByName(QStringLiteral("IdClienteTipo"))->setValue(1);
        d->fieldByName(QStringLiteral("Login"))->setValue(QStringLiteral("jt77"));
        // setText parses "12,50" with a comma decimal separator. The server stores 12.50, which
        // the VARCHAR cast below checks.
        d->fieldByName(QStringLiteral("ValorMaximoConsumoDiario"))->setText(QStringLiteral("12,50"));
        // no password before the first save
        form.SenhaAlterar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("A senha do cliente só pode ser gerada após a inserção de seus dados."));
        // F5 saves silently and returns the dataset to Browse with a positive IdCliente.
        QCOMPARE(tecla(&form, Qt::Key_F5), QString());
        QCOMPARE(d->state(), db::DataSet::State::Browse);
        const int id = campo(form, QStringLiteral("IdCliente")).toInt();
        QVERIFY(id > 0);
        // the row as the server computed it
        QVERIFY(campo(form, QStringLiteral("ChaveCliente")).startsWith(QLatin1Char('R')));
        QCOMPARE(campo(form, QStringLiteral("NomeClienteTipo")), QStringLiteral("Aluno"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Cadastro de cliente - Julia Teste Nova"));
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbConta WHERE IdCliente = %1").arg(id)).toInt(), 1);
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT CAST(ValorMaximoConsumoDiario AS VARCHAR(20)) FROM TbCliente "
                                            "WHERE IdCliente = %1")
                                 .arg(id))
                     .toString(),
                 QStringLiteral("12.50"));
        // editing fills the empty permanent card from the login's digits
        QCOMPARE(tecla(&form, Qt::Key_F4), QString());
        // The login "jt77" gives the card "77" when F4 enters edit mode. F6 then ends the edit
        // without a message.
        QCOMPARE(campo(form, QStringLiteral("NumeroCartaoPermanente")), QStringLiteral("77"));
        QCOMPARE(tecla(&form, Qt::Key_F6), QString());
    }

    void gravacaoRecusadaNaoGravaNada()
    {
        TFrmCliente form;
        // Baseline count that each refused post is compared against.
        const int antes = m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbCliente")).toInt();
        db::DataSet *d = form.DmCliente->dts;
        d->append();
        d->fieldByName(QStringLiteral("NomeCliente"))->setValue(QStringLiteral("Cartão Repetido"));
        d->fieldByName(QStringLiteral("IdClienteTipo"))->setValue(1);
        d->fieldByName(QStringLiteral("NumeroCartaoPermanente"))->setValue(1001);
        // Card 1001 already belongs to Ana, so the post is refused with her name and no row is
        // added.
        QVERIFY(mensagemDe([&] { d->post(); }).contains(QStringLiteral("já pertence ao cliente Ana Beatriz Souza")));
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbCliente")).toInt(), antes);
        // a discount outside 0 ... 100 never reaches the server
        d->fieldByName(QStringLiteral("NumeroCartaoPermanente"))->setValue(QVariant());
        // 100,01 is above 100, so the post fails. The dataset stays in Insert and the count is
        // unchanged. cancel then discards the pending row.
        d->fieldByName(QStringLiteral("PercentualDescontoAutomatico"))->setText(QStringLiteral("100,01"));
        mensagemDe([&] { d->post(); });
        QCOMPARE(d->state(), db::DataSet::State::Insert);
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbCliente")).toInt(), antes);
        d->cancel();
    }

    void cartaoRotativoF11F12()
    {
        TFrmCliente form;
        form.DmCliente->FiltrarPorId(1); // Ana
        form.DmCliente->dts->open();
        // For customer 1, Custom11 starts enabled and Custom12 disabled. Custom12 is enabled only
        // after a card is associated.
        QVERIFY(form.ToolbarCliente->actCustom11->isEnabled());
        QVERIFY(!form.ToolbarCliente->actCustom12->isEnabled());
        // a card number that is not a number
        m_amb.dialogos->digitar(QStringLiteral("12a"));
        QCOMPARE(mensagemDe([&] { form.AssociarCartaoRotativo(); }), QStringLiteral("Número do cartão inválido."));
        // a card of somebody else
        m_amb.dialogos->digitar(QStringLiteral("9003"));
        QVERIFY(mensagemDe([&] { form.AssociarCartaoRotativo(); }).contains(QStringLiteral("Bruno Henrique Lima")));
        // Surrounding spaces are ignored, and the free card 9002 is associated without a message.
        // The field then shows 9002 and Custom12 becomes enabled.
        m_amb.dialogos->digitar(QStringLiteral(" 9002 "));
        QCOMPARE(mensagemDe([&] { form.AssociarCartaoRotativo(); }), QString());
        QCOMPARE(campo(form, QStringLiteral("NumeroCartaoRotativo")), QStringLiteral("9002"));
        QVERIFY(form.ToolbarCliente->actCustom12->isEnabled());
        // After "Sim", the confirmation text is checked, the field clears and the table row for
        // 9002 loses its customer.
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        form.DesassociarCartaoRotativo();
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Deseja realmente desassociar o cartão rotativo do cliente?"));
        QCOMPARE(campo(form, QStringLiteral("NumeroCartaoRotativo")), QString());
        QVERIFY(m_amb.valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = 9002"))
                    .isNull());
    }

    void foto()
    {
        TFrmCliente form;
        form.DmCliente->FiltrarPorId(3); // Carla, no photo
        form.DmCliente->dts->open();
        TFraDBImage *fra = form.FraFoto;
        db::Field *foto = form.DmClienteFoto->dts->fieldByName(QStringLiteral("Foto"));
        // Customer 3 starts without a photo, so every size check below begins from a null field.
        QVERIFY(foto->isNull());
        QCOMPARE(fra->actImportar->text(), QStringLiteral("Importar arquivo com imagem"));
        // the buttons show while the customer is edited
        QVERIFY(!fra->btnImportar->isVisibleTo(fra));
        form.DmCliente->dts->edit();
        QVERIFY(fra->btnImportar->isVisibleTo(fra));
        form.DmCliente->dts->cancel();

        // not a JPEG: a message, the photo as it was
        const QString texto = m_tmp.filePath(QStringLiteral("foto.jpg"));
        QFile f(texto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma imagem");
        f.close();
        // responder queues the file the open dialog returns. The text file is rejected, and
        // neither the dataset nor the table gets a photo.
        m_amb.dialogos->responder(DialogAnswer::arquivo(texto));
        QCOMPARE(mensagemDe([&] { fra->Importar(); }), QStringLiteral("O arquivo escolhido não é uma imagem JPEG válida."));
        QVERIFY(foto->isNull());
        QVERIFY(m_amb.valor(QStringLiteral("SELECT Foto FROM TbClienteNaoIntegrado WHERE ChaveCliente = 3")).isNull());

        // 64 KiB exactly goes in, one byte more does not
        QCOMPARE(mensagemDe([&] { fra->GravarJpeg(jpeg(65537)); }),
                 QStringLiteral("A imagem não pode ser importada porque é maior que 64 KBytes."));
        // The 65536-byte image is first checked to be exactly that size. It is accepted and stored
        // intact, as DATALENGTH shows. The image becomes visible and the action text changes to
        // "Alterar imagem".
        const QByteArray limite = jpeg(65536);
        QCOMPARE(limite.size(), 65536);
        QCOMPARE(mensagemDe([&] { fra->GravarJpeg(limite); }), QString());
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT DATALENGTH(Foto) FROM TbClienteNaoIntegrado WHERE ChaveCliente = 3"))
                     .toInt(),
                 65536);
        QVERIFY(fra->Imagem->isVisibleTo(fra));
        QCOMPARE(fra->actImportar->text(), QStringLiteral("Alterar imagem"));

        // export writes the bytes unchanged under the customer's name
        const QString destino = m_tmp.filePath(QStringLiteral("carla.jpg"));
        // Export suggests the customer name plus ".jpg" and writes the stored bytes exactly as
        // they were imported.
        m_amb.dialogos->responder(DialogAnswer::arquivo(destino));
        fra->Exportar();
        QCOMPARE(m_amb.dialogos->last().initialText, QStringLiteral("Carla Mendes Oliveira.jpg"));
        QFile exportado(destino);
        QVERIFY(exportado.open(QIODevice::ReadOnly));
        QCOMPARE(exportado.readAll(), limite);

        // clear
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        // With "Sim" queued, Apagar nulls the column and hides the image.
        fra->Apagar();
        QVERIFY(m_amb.valor(QStringLiteral("SELECT Foto FROM TbClienteNaoIntegrado WHERE ChaveCliente = 3")).isNull());
        QVERIFY(!fra->Imagem->isVisibleTo(fra));
    }

    void paginasDoModuloEDaIntegracao()
    {
        // titles of the academic page from the global parameters; discount page by permission 41
        TFrmCliente form;
        // In the default module the customer page is shown and the requisitioner page hidden. The
        // first agrupamento label comes from the access settings, the discount tab is visible and
        // Custom15 is hidden.
        QVERIFY(form.PaginaVisivel(form.TabCliente));
        QVERIFY(!form.PaginaVisivel(form.TabRequisitante));
        QCOMPARE(form.lblAgrupamento[0]->text(), m_amb.acesso->TituloCampoClienteAgrupamento1);
        QVERIFY(form.PageControlCliente->isTabVisible(form.PageControlCliente->indexOf(form.TabDesconto)));
        QVERIFY(!form.ToolbarCliente->actCustom15->isVisible());

        // The module, the integration view and the global parameter change before a new form is
        // built, so that form picks up the new settings.
        m_amb.acesso->ModuloAtual = QStringLiteral("amx");
        m_amb.acesso->NomeViewIntegracao = QStringLiteral("dbo.vwDemoIntegracaoAcademica");
        m_amb.executar(
            QStringLiteral("UPDATE TbParametroGlobal SET NomeViewIntegracao = 'dbo.vwDemoIntegracaoAcademica'"));
        TFrmCliente almox;
        QCOMPARE(almox.windowTitle(), QStringLiteral("Cadastro de requisitante"));
        QVERIFY(almox.PaginaVisivel(almox.TabRequisitante));
        QVERIFY(!almox.PaginaVisivel(almox.TabCliente));
        // In this module inserting is hidden, the name is read-only and Custom15 shows, which runs
        // AtualizarIntegracao.
        QVERIFY(!almox.ToolbarCliente->actDataSetInsert->isVisible());
        QVERIFY(almox.edtNomeCliente->isDataReadOnly());
        QVERIFY(almox.ToolbarCliente->actCustom15->isVisible());
        almox.AtualizarIntegracao();
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Integração de clientes atualizada."));
        // After the update, the demo data leaves 12 vwCliente rows without an IdCliente.
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM vwCliente WHERE IdCliente IS NULL")).toInt(), 12);
    }

    void capturasDasTelas()
    {
        // The pictures go to the folder VALTRIX_CAPTURAS names (a temporary one), else to the test's own.
        QString pasta = qEnvironmentVariable("VALTRIX_CAPTURAS");
        // An unset variable and an empty one both fall back to the temporary folder.
        if (pasta.isEmpty())
            pasta = m_tmp.path();
        TFrmCliente form;
        form.DmCliente->FiltrarPorId(1);
        form.DmCliente->dts->open();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.grab().save(pasta + QStringLiteral("/cliente.png"));
        form.PageControlCliente->setCurrentWidget(form.TabLimites);
        form.grab().save(pasta + QStringLiteral("/cliente-limites.png"));
        form.PageControlCliente->setCurrentWidget(form.TabAcademico);
        // The academic tab is captured with customer 20 loaded.
        form.DmCliente->FiltrarPorId(20);
        form.DmCliente->dts->open();
        form.grab().save(pasta + QStringLiteral("/cliente-academico.png"));
        TFrmClientePesquisa pesquisa(form.DmCliente);
        pesquisa.show();
        pesquisa.edtPesquisa->setText(QStringLiteral("ma"));
        // The search for "ma" must fill the grid with more than one row before the capture.
        pesquisa.Pesquisar();
        QVERIFY(QTest::qWaitForWindowExposed(&pesquisa));
        QVERIFY(pesquisa.grab().save(pasta + QStringLiteral("/pesquisa.png")));
        QVERIFY(pesquisa.grdPesquisa->model()->rowCount() > 1);
    }
};

VALTRIX_TEST(TestCliente)

#include "tst_Cliente.moc"
