#include "TestMain.h"

#include "widgets/EspecialHint.h"

#include <QTimer>

class TestEspecialHint : public QObject
{
    Q_OBJECT

private slots:
    void hintShowsAndHidesItself()
    {
        QWidget dono;
        TEspecialHint dica(&dono, 2500);
        QCOMPARE(dica.Timer->interval(), 2500);
        QVERIFY(!dica.Timer->isActive());
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        dica.ExibirDica(QStringLiteral("Funcionalidade sem permissão para este grupo de operadores"), 120,
                        150, 40);
        QVERIFY(dica.isVisible());
        QCOMPARE(dica.pos(), QPoint(40, 120));
        QVERIFY(dica.width() <= 150);
        QVERIFY(dica.height() > dica.fontMetrics().height() * 2);
        QVERIFY(dica.Timer->isActive());
        testlib::salvarCaptura(dica.grab(), QStringLiteral("especialhint.png"));
        dica.TimerTimer();
        QVERIFY(!dica.isVisible());
        QVERIFY(!dica.Timer->isActive());
    }
};

VALTRIX_TEST(TestEspecialHint)
#include "tst_EspecialHint.moc"
