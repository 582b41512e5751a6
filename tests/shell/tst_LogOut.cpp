#include "TestMain.h"

#include "framework/DImagem.h"
#include "shell/DControleAcesso2.h"
#include "shell/FLogOut.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

class TestLogOut : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TFrmLogOut::DefinirFonteLogotipo({}); }

    // "Fechar o sistema" is proposed and focused, with its help lines; the other item shows its own.
    void aparencia()
    {
        TDmImagem imagens;
        TFrmLogOut janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Encerrar o sistema"));
        QCOMPARE(janela.GroupBoxOpcoes->title(), QStringLiteral("  O que deseja fazer com o sistema?  "));
        QCOMPARE(janela.ListBoxOpcoes->count(), 2);
        QCOMPARE(janela.ListBoxOpcoes->item(0)->text(), QStringLiteral("Efetuar logoff"));
        QCOMPARE(janela.ListBoxOpcoes->currentItem()->text(), QStringLiteral("Fechar o sistema"));
        QCOMPARE(QApplication::focusWidget(), janela.ListBoxOpcoes);
        QCOMPARE(janela.lblAjuda->text(), QStringLiteral("Finaliza a sessão e encerra o sistema, permitindo\n"
                                                         "que você desligue o computador com segurança."));
        QVERIFY(janela.btnOK->isDefault());
        QVERIFY(!janela.ImageLogo->pixmap().isNull());
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-logout.png"));

        QTest::keyClick(janela.ListBoxOpcoes, Qt::Key_Up);
        QCOMPARE(janela.lblAjuda->text(),
                 QStringLiteral("Finaliza a sessão, aguardando que outro usuário se\nidentifique."));

        // Shown again, it proposes closing again.
        janela.hide();
        janela.show();
        QCOMPARE(janela.ListBoxOpcoes->currentRow(), 1);
    }

    // exec() answers 0 cancelled, 1 log off, 2 close, by keys and by buttons.
    void resultados_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<int>("resultado");
        QTest::newRow("Enter") << "Enter" << 2;
        QTest::newRow("seta acima e Enter") << "Up Enter" << 1;
        QTest::newRow("OK") << "OK" << 2;
        QTest::newRow("logoff e OK") << "Up OK" << 1;
        QTest::newRow("Esc") << "Esc" << 0;
        QTest::newRow("Cancelar") << "Cancelar" << 0;
        QTest::newRow("fechar a janela") << "Fechar" << 0;
    }

    void resultados()
    {
        QFETCH(QString, acao);
        QFETCH(int, resultado);
        TFrmLogOut janela;
        QTimer::singleShot(0, &janela, [&] {
            for (const QString &passo : acao.split(QLatin1Char(' '))) {
                if (passo == QLatin1String("Up"))
                    QTest::keyClick(janela.ListBoxOpcoes, Qt::Key_Up);
                else if (passo == QLatin1String("Enter"))
                    QTest::keyClick(janela.ListBoxOpcoes, Qt::Key_Return);
                else if (passo == QLatin1String("Esc"))
                    QTest::keyClick(janela.ListBoxOpcoes, Qt::Key_Escape);
                else if (passo == QLatin1String("OK"))
                    QTest::mouseClick(janela.btnOK, Qt::LeftButton);
                else if (passo == QLatin1String("Cancelar"))
                    QTest::mouseClick(janela.btnCancelar, Qt::LeftButton);
                else if (passo == QLatin1String("Fechar"))
                    janela.close();
            }
            // Whatever the steps left open must not hang the test.
            if (janela.isVisible())
                janela.done(-1);
        });
        QCOMPARE(janela.exec(), resultado);
    }

    // The logo is the main window's first, its second in the warehouse and requisition modules.
    void logotipoDaJanelaPrincipal_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<int>("indice");
        QTest::newRow("vda") << "vda" << 1;
        QTest::newRow("fdt") << "fdt" << 1;
        QTest::newRow("amx") << "amx" << 2;
        QTest::newRow("req") << "req" << 2;
    }

    void logotipoDaJanelaPrincipal()
    {
        QFETCH(QString, modulo);
        QFETCH(int, indice);
        TDmControleAcesso2 acesso;
        acesso.ModuloAtual = modulo;
        TFrmLogOut::DefinirFonteLogotipo([](int i) {
            QPixmap p(20 * i, 10);
            p.fill(Qt::red);
            return p;
        });
        TFrmLogOut janela;
        QCOMPARE(janela.ImageLogo->pixmap().size(), QSize(20 * indice, 10));
    }
};

VALTRIX_TEST(TestLogOut)
#include "tst_LogOut.moc"
