#include "TestMain.h"

#include "Comum/Excecoes.h"
#include "framework/Aplicacao.h"

#include <QEvent>
#include <QThread>
#include <QWidget>

#include <stdexcept>

namespace {

const QEvent::Type EventoFalha = QEvent::Type(QEvent::User + 17);

// A widget whose handler of one event throws what it was told to.
class Falhador : public QWidget
{
public:
    std::function<void()> lancar;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == EventoFalha) {
            lancar();
            return true;
        }
        return QWidget::event(e);
    }
};

struct Registro
{
    QObject *sender = nullptr;
    QString mensagem;
    bool naThreadPrincipal = false;
};

} // namespace

class TestAplicacao : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Aplicacao::setTratadorExcecao({}); }

    void notifyEntregaExcecoesAoTratador_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("erro da aplicação") << 0 << QStringLiteral("Registro não encontrado");
        QTest::newRow("std::exception") << 1 << QStringLiteral("vector::at fora");
        QTest::newRow("aborto silencioso") << 2 << QString();
        QTest::newRow("desconhecida") << 3 << QStringLiteral("Erro inesperado no processamento.");
    }

    void notifyEntregaExcecoesAoTratador()
    {
        QFETCH(int, tipo);
        QFETCH(QString, esperado);
        QList<Registro> recebidos;
        Aplicacao::setTratadorExcecao([&](QObject *sender, const std::exception &e) {
            const auto *erro = dynamic_cast<const Exception *>(&e);
            recebidos.append({sender, erro ? erro->message() : QString::fromUtf8(e.what()), true});
        });
        Falhador alvo;
        alvo.lancar = [tipo] {
            switch (tipo) {
            case 0:
                throw ERegistroNaoEncontrado(QStringLiteral("Registro não encontrado"));
            case 1:
                throw std::out_of_range("vector::at fora");
            case 2:
                throw EAbortSilencioso();
            default:
                throw 42;
            }
        };
        QEvent evento(EventoFalha);
        QVERIFY(!Aplicacao::entregar(&alvo, &evento));
        if (esperado.isNull()) {
            QVERIFY(recebidos.isEmpty());
        } else {
            QCOMPARE(recebidos.size(), 1);
            QCOMPARE(recebidos.first().mensagem, esperado);
            QCOMPARE(recebidos.first().sender, &alvo);
        }
        // the normal path still works afterwards
        QEvent comum(QEvent::User);
        Aplicacao::entregar(&alvo, &comum);
    }

    void erroDeOutraThreadChegaNaPrincipal()
    {
        QList<Registro> recebidos;
        Aplicacao::setTratadorExcecao([&](QObject *sender, const std::exception &e) {
            recebidos.append(
                {sender, QString::fromUtf8(e.what()), QThread::currentThread() == qApp->thread()});
        });
        std::unique_ptr<QThread> trabalhador(QThread::create([] {
            try {
                throw Exception(QStringLiteral("Falha no trabalho"));
            } catch (...) {
                Aplicacao::tratarExcecao(nullptr, std::current_exception());
            }
        }));
        trabalhador->start();
        QVERIFY(trabalhador->wait(10000));
        QTRY_COMPARE(recebidos.size(), 1);
        QCOMPARE(recebidos.first().mensagem, QStringLiteral("Falha no trabalho"));
        QVERIFY(recebidos.first().naThreadPrincipal);
    }

    void terminarAntesDoLaco()
    {
        Aplicacao::reiniciarTermino();
        QVERIFY(!Aplicacao::terminado());
        Aplicacao::terminar(3);
        QVERIFY(Aplicacao::terminado());
        QCOMPARE(Aplicacao::executar(), 3); // returns at once: the program was already told to end
        Aplicacao::reiniciarTermino();
    }
};

VALTRIX_TEST(TestAplicacao)
#include "tst_Aplicacao.moc"
