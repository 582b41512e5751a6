#include "customers/FraDBImage.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "framework/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int TamanhoBotao = 22;

bool ehJpeg(const QByteArray &bytes)
{
    QImage imagem;
    return bytes.startsWith("\xFF\xD8") && imagem.loadFromData(bytes, "JPG");
}

} // namespace

TFraDBImage::TFraDBImage(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraDBImage"));
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF8));
    setPalette(p);
    Imagem = new QLabel(this);
    Imagem->setObjectName(QStringLiteral("Imagem"));
    Imagem->setScaledContents(true);
    Imagem->hide();

    auto acao = [this](const char *nome, const QString &texto, QStyle::StandardPixmap icone) {
        auto *a = new QAction(style()->standardIcon(icone), texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setToolTip(texto);
        return a;
    };
    actImportar = acao("actImportar", QStringLiteral("Importar arquivo com imagem"), QStyle::SP_DialogOpenButton);
    actColar = acao("actColar", QStringLiteral("Colar imagem da área de transferência"),
                    QStyle::SP_FileDialogDetailedView);
    actApagar = acao("actApagar", QStringLiteral("Apagar imagem"), QStyle::SP_TrashIcon);
    actExportar = acao("actExportar", QStringLiteral("Exportar imagem"), QStyle::SP_DialogSaveButton);
    connect(actImportar, &QAction::triggered, this, &TFraDBImage::Importar);
    connect(actColar, &QAction::triggered, this, &TFraDBImage::Colar);
    connect(actApagar, &QAction::triggered, this, &TFraDBImage::Apagar);
    connect(actExportar, &QAction::triggered, this, &TFraDBImage::Exportar);

    auto botao = [this](const char *nome, QAction *a) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setFixedSize(TamanhoBotao, TamanhoBotao);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btnImportar = botao("btnImportar", actImportar);
    btnColar = botao("btnColar", actColar);
    btnApagar = botao("btnApagar", actApagar);
    btnExportar = botao("btnExportar", actExportar);
    setFixedSize(m_largura, m_altura);
    atualizarAcoes();
}

void TFraDBImage::Configurar(db::DataSource *master, db::Field *campoFoto, QMenu *menu, int altura, int largura,
                             const QString &campoNome, const QString &campoChave)
{
    m_master = master;
    m_campoFoto = campoFoto;
    m_altura = altura;
    m_largura = largura;
    m_campoNome = campoNome;
    m_campoChave = campoChave;
    setFixedSize(largura, altura);
    int x = 4;
    for (QToolButton *b : {btnImportar, btnColar, btnApagar, btnExportar}) {
        b->move(x, altura - TamanhoBotao - 4);
        b->raise();
        x += TamanhoBotao + 1;
    }
    if (menu) {
        menu->addAction(actImportar);
        menu->addAction(actApagar);
    }
    if (master) {
        connect(master, &db::DataSource::stateChanged, this, &TFraDBImage::Atualizar);
        connect(master, &db::DataSource::dataChanged, this, [this](db::Field *) { Atualizar(); });
        connect(master, &db::DataSource::scrolled, this, &TFraDBImage::Atualizar);
    }
    if (campoFoto) {
        db::DataSet *fotos = campoFoto->dataSet();
        connect(fotos, &db::DataSet::layoutChanged, this, &TFraDBImage::Atualizar);
        connect(fotos, &db::DataSet::scrolled, this, &TFraDBImage::Atualizar);
        connect(fotos, &db::DataSet::dataChanged, this, [this](db::Field *) { Atualizar(); });
    }
    Atualizar();
}

void TFraDBImage::DefinirSomenteLeitura(bool somenteLeitura)
{
    m_somenteLeitura = somenteLeitura;
    atualizarAcoes();
}

bool TFraDBImage::temFoto() const
{
    if (!m_campoFoto)
        return false;
    const db::DataSet *d = m_campoFoto->dataSet();
    return d->isActive() && !d->isEmpty() && !m_campoFoto->isNull() && !m_campoFoto->asBytes().isEmpty();
}

bool TFraDBImage::estadoEdicaoMaster() const
{
    return m_master && m_master->dataSet() && m_master->dataSet()->state() == db::DataSet::State::Edit;
}

void TFraDBImage::Atualizar()
{
    exibir();
    atualizarAcoes();
}

void TFraDBImage::exibir()
{
    Imagem->hide();
    if (!temFoto())
        return;
    QImage imagem;
    if (!imagem.loadFromData(m_campoFoto->asBytes(), "JPG") || imagem.isNull()) {
        Imagem->setToolTip(QStringLiteral("A foto não é um arquivo JPEG válido."));
        return;
    }
    const double escala =
        qMax(double(m_altura) / double(imagem.height()), double(m_largura) / double(imagem.width()));
    const int largura = int(imagem.width() * escala);
    const int altura = int(imagem.height() * escala);
    Imagem->setPixmap(QPixmap::fromImage(imagem));
    Imagem->setGeometry((m_largura - largura) / 2, (m_altura - altura) / 2, largura, altura);
    Imagem->setToolTip(QString());
    Imagem->show();
    Imagem->lower();
}

void TFraDBImage::atualizarAcoes()
{
    bool chave = false;
    if (m_master && m_master->dataSet() && m_master->dataSet()->isActive() && !m_campoChave.isEmpty()) {
        if (const db::Field *f = m_master->dataSet()->findField(m_campoChave)) {
            if (f->dataType() == db::FieldType::Integer)
                chave = f->asInteger() != 0;
            else
                chave = !f->isNull() && !f->asString().isEmpty();
        }
    }
    const bool foto = temFoto();
    actImportar->setEnabled(chave);
    const QString texto = foto ? QStringLiteral("Alterar imagem") : QStringLiteral("Importar arquivo com imagem");
    actImportar->setText(texto);
    actImportar->setToolTip(texto);
    actApagar->setEnabled(foto);
    actColar->setEnabled(chave);
    actExportar->setEnabled(foto);
    const bool edicao = estadoEdicaoMaster() && !m_somenteLeitura;
    btnImportar->setVisible(edicao);
    btnColar->setVisible(edicao);
    btnApagar->setVisible(edicao);
    btnExportar->setVisible(edicao && !m_campoNome.isEmpty() && foto);
}

void TFraDBImage::GravarJpeg(const QByteArray &bytes)
{
    if (bytes.size() > TamanhoMaximo)
        throw Exception(QStringLiteral("A imagem não pode ser importada porque é maior que 64 KBytes."));
    if (!ehJpeg(bytes))
        throw Exception(QStringLiteral("O arquivo escolhido não é uma imagem JPEG válida."));
    db::DataSet *fotos = m_campoFoto->dataSet();
    if (fotos->isEmpty())
        fotos->append();
    else
        fotos->edit();
    try {
        m_campoFoto->setValue(bytes);
        fotos->post();
    } catch (...) {
        if (fotos->isEditing())
            fotos->cancel();
        throw;
    }
    Atualizar();
}

void TFraDBImage::Importar()
{
    const db::Field *chave =
        m_master && m_master->dataSet() ? m_master->dataSet()->findField(m_campoChave) : nullptr;
    if (!chave || chave->isNull())
        throw Exception(QStringLiteral("Para determinar a imagem é necessário confirmar a inserção."));
    const QString arquivo = DialogService::abrirArquivo(QStringLiteral("Importar arquivo com imagem"), QString(),
                                                        QStringLiteral("Arquivos JPEG (*.JPG *.JPEG *.jpg *.jpeg)"));
    if (arquivo.isEmpty())
        return;
    if (estadoEdicaoMaster() &&
        !DialogService::confirmar(QStringLiteral("A alteração da imagem será confirmada automaticamente. Confirma?")))
        return;
    QFile f(arquivo);
    if (f.size() > TamanhoMaximo)
        throw Exception(QStringLiteral("A imagem não pode ser importada porque é maior que 64 KBytes."));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral("."));
    GravarJpeg(f.readAll());
}

void TFraDBImage::Colar()
{
    if (!DialogService::confirmar(QStringLiteral("A alteração da imagem será efetuada automaticamente. Confirma?"),
                                  QStringLiteral("Confirmação")))
        return;
    const QMimeData *dados = QApplication::clipboard()->mimeData();
    const QImage imagem = dados && dados->hasImage() ? qvariant_cast<QImage>(dados->imageData()) : QImage();
    if (imagem.isNull())
        throw Exception(QStringLiteral("Formato de imagem inválido. Verifique se o conteúdo é realmente uma imagem.") +
                        QStringLiteral("\r\nDetalhes: ") +
                        QStringLiteral("a área de transferência não contém uma imagem."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 85);
    GravarJpeg(bytes);
}

void TFraDBImage::Apagar()
{
    if (!temFoto())
        return;
    if (!DialogService::confirmar(QStringLiteral("Confirma exclusão da imagem?")))
        return;
    db::DataSet *fotos = m_campoFoto->dataSet();
    fotos->remove();
    // The row of the customer stays: read it again (now without a photo).
    fotos->close();
    fotos->open();
    Atualizar();
}

void TFraDBImage::Exportar()
{
    if (!temFoto())
        return;
    QString nome;
    if (m_master && m_master->dataSet())
        if (const db::Field *f = m_master->dataSet()->findField(m_campoNome))
            nome = f->asString().trimmed();
    const QString arquivo =
        DialogService::salvarArquivo(QStringLiteral("Exportar imagem"), nome.isEmpty() ? QString() : nome + QStringLiteral(".jpg"),
                                     QStringLiteral("Imagem JPEG (*.jpg)"), QStringLiteral("jpg"));
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_campoFoto->asBytes()) != m_campoFoto->asBytes().size())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral("."));
}
