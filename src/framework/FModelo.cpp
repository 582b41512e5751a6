/*
 * Base window that closes on Escape, restores and saves its on-screen position through the INI
 * helpers, and adds its objectName to the caption when the logged-in user is "suporte". The
 * constructor installs it as an application-wide event filter and the destructor removes it. Every
 * key press in the program therefore passes through eventFilter, which hands only those aimed at
 * this window to TeclaPressionada. Positions are read on show and written as "x,y" under the
 * class-name key on a non-spontaneous hide.
 */
#include "framework/FModelo.h"

#include "Comum/PFuncoes.h"
#include "framework/FModeloCadastroToolbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>

namespace {

const QString SecaoPosicao = QStringLiteral("Formulario_Persistencia");

} // namespace

T_FrmModelo::T_FrmModelo(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    qApp->installEventFilter(this);
}

T_FrmModelo::~T_FrmModelo()
{
    qApp->removeEventFilter(this);
}

QString T_FrmModelo::ChavePosicao() const
{
    return QString::fromLatin1(metaObject()->className()) + QStringLiteral("_Posicao");
}

QWidget *T_FrmModelo::Moldura() const
{
    // Inside an MDI area, the subwindow frame, not the dialog, is what moves on screen.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return const_cast<T_FrmModelo *>(this);
}

void T_FrmModelo::RestaurarPosicao()
{
    QString valor = LerIniTexto(SecaoPosicao, ChavePosicao(), QString());
    // Falls back to a key built from objectName when the class-name key holds nothing.
    if (valor.isEmpty())
        valor = LerIniTexto(SecaoPosicao, objectName() + QStringLiteral("_Posicao"), QString());
    const int virgula = valor.indexOf(QLatin1Char(','));
    // A value with no comma, or with a part that is not a number, leaves the window where it is.
    if (virgula < 0)
        return;
    bool okEsquerda = false;
    bool okTopo = false;
    int esquerda = valor.left(virgula).trimmed().toInt(&okEsquerda);
    int topo = valor.mid(virgula + 1).trimmed().toInt(&okTopo);
    if (!okEsquerda || !okTopo)
        return;
    QWidget *moldura = Moldura();
    const QScreen *tela = moldura->screen() ? moldura->screen() : QGuiApplication::primaryScreen();
    const QSize tamanhoTela = tela ? tela->geometry().size() : QSize(1024, 768);
    const QSize tamanho = moldura->frameGeometry().size();
    // Clamped to keep the frame on screen with 15 pixels spare at the right and 160 below. On
    // 1920x1080 with an 800x600 frame, left is at most 1105 and top at most 320; a frame larger
    // than the screen goes to 0.
    esquerda = std::max(0, std::min(esquerda, tamanhoTela.width() - tamanho.width() - 15));
    topo = std::max(0, std::min(topo, tamanhoTela.height() - tamanho.height() - 160));
    moldura->move(esquerda, topo);
}

void T_FrmModelo::GravarPosicao()
{
    const QPoint p = Moldura()->pos();
    GravarIniTexto(SecaoPosicao, ChavePosicao(),
                   QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y()));
}

void T_FrmModelo::showEvent(QShowEvent *event)
{
    // Checked once per window, so showing it again does not append the name a second time.
    if (!m_legendaSuporte) {
        m_legendaSuporte = true;
        if (TServicosFormulario::atual().loginAtual().compare(QLatin1String("suporte"),
                                                              Qt::CaseInsensitive) == 0)
            setWindowTitle(windowTitle() + QStringLiteral(" (") + objectName() + QStringLiteral(")"));
    }
    // m_exibida stops repeated show events from moving the window again until a hide resets it.
    if (!m_exibida && PersistirPosicao)
        RestaurarPosicao();
    m_exibida = true;
    QDialog::showEvent(event);
}

void T_FrmModelo::hideEvent(QHideEvent *event)
{
    // Spontaneous hides, which come from the window system, don't save the position.
    if (m_exibida && !event->spontaneous() && PersistirPosicao)
        GravarPosicao();
    m_exibida = false;
    QDialog::hideEvent(event);
}

bool T_FrmModelo::TeclaPressionada(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        // close() rather than reject(), so leaving by Escape takes the same route as the close
        // button.
        close();
        return true;
    }
    return false;
}

bool T_FrmModelo::eventFilter(QObject *watched, QEvent *event)
{
    // Sees events for every object in the program, because the filter is installed on the
    // application.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only keys meant for this window, not for a window it opened.
        if ((w == this || isAncestorOf(w)) && w->window() == window() && isVisible())
            return TeclaPressionada(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void T_FrmModelo::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled by the key preview; a dialog's own Escape would bypass the leaving checks.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
