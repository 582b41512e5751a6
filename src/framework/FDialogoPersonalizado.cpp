/*
 * Builds a fixed-size message dialog with an optional standard icon, a word-wrapped text and a
 * centred row of buttons with free captions, all sized from the font's average character width and
 * height. Each button ends the modal run with 100 plus its index, which botaoEscolhido turns back
 * into the index. Escape clicks the cancel button when its index names one. When the window is
 * shown, the focus goes to the text or to the default button.
 */
#include "framework/FDialogoPersonalizado.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// Maps the icon kind to the style's standard message icon. 4, or any value outside 0 to 3, gives a
// null icon, which leaves out both the image and its indent.
QIcon iconeDoTipo(int tipoIcone, const QStyle *style)
{
    switch (tipoIcone) {
    case 0:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 2:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 3:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    default:
        return {};
    }
}

} // namespace

TFrmDialogoPersonalizado::TFrmDialogoPersonalizado(const QString &caption, const QString &text, int tipoIcone,
                                                   bool focarPainel, int botaoPadrao, int botaoCancelar,
                                                   const QStringList &botoes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_botaoPadrao(botaoPadrao), m_botaoCancelar(botaoCancelar), m_focarPainel(focarPainel)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("FrmDialogoPersonalizado"));

    // Dialog units: a quarter of the average character width, an eighth of the character height.
    const QFontMetrics fm(font());
    const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // 52 is the count of letters in the sample, so this is the average letter width in pixels.
    const int mediaX = fm.horizontalAdvance(letras) / 52;
    const int alturaY = fm.height();
    // Integer arithmetic: with mediaX 7 and alturaY 16, duX(8) is 14, duX(10) is 17, duX(50) is
    // 87, duY(8) is 16 and duY(14) is 28.
    auto duX = [&](int n) { return n * mediaX / 4; };
    auto duY = [&](int n) { return n * alturaY / 8; };
    const int margemH = duX(8);
    const int margemV = duY(8);
    const int espaco = duX(10);
    const int alturaBotao = duY(14);
    const int intervaloBotao = duX(4);

    // Buttons: at least 50 units wide, at least the caption plus 8 pixels, all as wide as the widest.
    int larguraBotao = duX(50);
    // Every button gets the one width. '&' is removed because it only marks the mnemonic and is
    // not drawn.
    for (const QString &legenda : botoes)
        larguraBotao =
            qMax(larguraBotao, fm.horizontalAdvance(QString(legenda).remove(QLatin1Char('&'))) + 8);

    // The text is wrapped within half the screen.
    const QScreen *tela = QGuiApplication::primaryScreen();
    // Without a primary screen, the wrap width falls back to 640 pixels.
    const int meiaTela = tela ? tela->availableGeometry().width() / 2 : 640;
    QRect areaTexto = fm.boundingRect(QRect(0, 0, meiaTela, 0), Qt::TextWordWrap | Qt::AlignLeft, text);
    const QIcon icone = iconeDoTipo(tipoIcone, style());
    int inicioTexto = 0;
    if (!icone.isNull()) {
        // The text starts right of the 32-pixel icon plus a gap, and the text area is at least as
        // tall as the icon.
        inicioTexto = 32 + espaco;
        areaTexto.setHeight(qMax(areaTexto.height(), 32));
    }
    const int larguraTexto = inicioTexto + areaTexto.width();
    const int larguraBotoes =
        int(botoes.size()) * larguraBotao + qMax(0, int(botoes.size()) - 1) * intervaloBotao;
    // Example: a text 400 wide beside an icon gives 449, and three 87-pixel buttons with 7-pixel
    // gaps give 275. The width is therefore 449 plus 28 of margins, 477.
    const int largura = qMax(larguraTexto, larguraBotoes) + 2 * margemH;
    const int altura = areaTexto.height() + alturaBotao + espaco + 2 * margemV;
    setFixedSize(largura, altura);

    if (!icone.isNull()) {
        auto *imagem = new QLabel(this);
        imagem->setObjectName(QStringLiteral("Image"));
        imagem->setPixmap(icone.pixmap(32, 32));
        imagem->setGeometry(margemH, margemV, 32, 32);
    }
    auto *mensagem = new QLabel(text, this);
    mensagem->setObjectName(QStringLiteral("Message"));
    mensagem->setWordWrap(true);
    mensagem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mensagem->setFocusPolicy(Qt::StrongFocus);
    mensagem->setGeometry(margemH + inicioTexto, margemV, areaTexto.width() + 1, areaTexto.height());
    m_painel = mensagem;

    // Centres the button row: in the example, (477 - 275) / 2 puts the first button at 101.
    int x = (largura - larguraBotoes) / 2;
    const int y = areaTexto.height() + espaco + margemV;
    for (int n = 0; n < botoes.size(); ++n) {
        auto *botao = new QPushButton(botoes.at(n), this);
        botao->setObjectName(QStringLiteral("Botao_%1").arg(n));
        botao->setGeometry(x, y, larguraBotao, alturaBotao);
        botao->setAutoDefault(true);
        botao->setDefault(n == botaoPadrao);
        // Results of 100 and up stand for buttons, so none can be mistaken for QDialog::Rejected
        // (0), which a close without a button leaves and botaoEscolhido turns into -1.
        connect(botao, &QPushButton::clicked, this, [this, n] { done(100 + n); });
        m_botoes.append(botao);
        x += larguraBotao + intervaloBotao;
    }
}

int TFrmDialogoPersonalizado::executar()
{
    exec();
    return botaoEscolhido();
}

void TFrmDialogoPersonalizado::keyPressEvent(QKeyEvent *event)
{
    // Escape presses the cancel button; without one it closes the window like its close button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // value() returns null for an index outside the list, such as -1. Escape then rejects, and
        // executar returns -1.
        if (QPushButton *cancelar = m_botoes.value(m_botaoCancelar))
            cancelar->click();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmDialogoPersonalizado::showEvent(QShowEvent *event)
{
    // The focus is chosen again on every show, after the base class has handled the event.
    QDialog::showEvent(event);
    if (m_focarPainel)
        m_painel->setFocus();
    else if (QPushButton *padrao = m_botoes.value(m_botaoPadrao))
        padrao->setFocus();
}
