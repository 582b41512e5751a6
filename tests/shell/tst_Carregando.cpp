#include "TestMain.h"

#include "Comum/Excecoes.h"
#include "framework/Aplicacao.h"
#include "shell/FCarregando.h"
#include "shell/FSplash.h"

#include <QDialog>
#include <QLabel>
#include <QThread>

#include <atomic>
#include <memory>

class TestCarregando : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Aplicacao::setTratadorExcecao({}); }

    void trabalhoNoTrabalhadorFechaAJanela()
    {
        std::atomic<bool> naThreadPrincipal{true};
        TFrmCarregando janela;
        QCOMPARE(janela.mensagem(), QStringLiteral("Carregando..."));
        janela.Trabalho = [&] { naThreadPrincipal = QThread::currentThread() == qApp->thread(); };
        janela.show();
        QTRY_VERIFY(!janela.isVisible());
        QVERIFY(!naThreadPrincipal);
        QTRY_VERIFY(!janela.processando());
    }

    void erroDoTrabalhoVaiAoTratador()
    {
        QString mensagem;
        QString remetente;
        bool escondidaAntes = false;
        TFrmCarregando janela;
        Aplicacao::setTratadorExcecao([&](QObject *sender, const std::exception &e) {
            mensagem = QString::fromUtf8(e.what());
            remetente = sender ? QString::fromLatin1(sender->metaObject()->className()) : QString();
            escondidaAntes = !janela.isVisible();
        });
        janela.Trabalho = [] { throw Exception(QStringLiteral("Falha ao baixar os arquivos.")); };
        janela.show();
        QTRY_COMPARE(mensagem, QStringLiteral("Falha ao baixar os arquivos."));
        QCOMPARE(remetente, QStringLiteral("TThreadProcessamento"));
        QVERIFY(escondidaAntes);
        QTRY_VERIFY(!janela.isVisible());
    }

    void semTrabalhoNaoHaTrabalhador()
    {
        TFrmCarregando janela;
        janela.setMensagem(QStringLiteral("Baixando os arquivos, aguarde.  "));
        janela.GIFCarregando->iniciar();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(!janela.processando());
        QVERIFY(janela.isVisible());
        QVERIFY(janela.GIFCarregando->animando());
        QCOMPARE(janela.lblMensagem->objectName(), QStringLiteral("lblMensagem"));
        QVERIFY(janela.lblMensagem->font().bold());
        QVERIFY(janela.width() >= janela.lblMensagem->sizeHint().width() + janela.GIFCarregando->width());
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-carregando.png"));
    }

    void janelaLiberadaDuranteOTrabalho()
    {
        std::atomic<bool> liberar{false};
        auto *janela = new TFrmCarregando;
        janela->Trabalho = [&] {
            while (!liberar)
                QThread::msleep(1);
        };
        janela->show();
        QVERIFY(janela->processando());
        delete janela; // the worker must not touch it afterwards
        liberar = true;
        QTest::qWait(50);
    }

    void splash()
    {
        TFrmSplash::setEspera(0);
        TFrmSplash janela(QStringLiteral("Valtrix Fardamento - Gestão de Vendas"));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.MostrarMensagem(QStringLiteral("Abrindo conexão com o banco de dados..."));
        QCOMPARE(janela.mensagem(), QStringLiteral("Abrindo conexão com o banco de dados..."));
        QCOMPARE(janela.size(), QSize(660, 325));
        QCOMPARE(janela.Label1->text(), QStringLiteral("Valtrix Fardamento - Gestão de Vendas"));
        QCOMPARE(janela.Label2->text(), QStringLiteral("Valtrix Consultoria"));
        QCOMPARE(janela.Label1->font().pixelSize(), 27);
        QCOMPARE(janela.Label2->font().pixelSize(), 35);
        QVERIFY(janela.windowFlags().testFlag(Qt::FramelessWindowHint));
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-splash.png"));
        TFrmSplash::setEspera(500);
    }

    // The splash steps aside while the settings window or a question is open, and comes back
    // after the last one closes; hidden by the start-up, it stays hidden.
    void splashNaoCobreOutrasJanelas()
    {
        TFrmSplash splash(QStringLiteral("Valtrix Gestão de Vendas"));
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QDialog configuracao;
        configuracao.show();
        QVERIFY(!splash.isVisible());
        auto pergunta = std::make_unique<QDialog>();
        pergunta->show();
        configuracao.hide();
        QVERIFY(!splash.isVisible());
        pergunta.reset();
        QVERIFY(splash.isVisible());

        splash.hide();
        configuracao.show();
        configuracao.hide();
        QVERIFY(!splash.isVisible());
    }
};

VALTRIX_TEST(TestCarregando)
#include "tst_Carregando.moc"
