#pragma once
// The shared image lists: toolbar and menu icons (imlCadastro), the grid's check box (imlCheckbox)
// and the grid's sort marks (imlOrdenacaoGrid). All pictures are drawn here.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

// An indexed list of pictures of one size.
class TListaImagem : public QObject
{
    Q_OBJECT

public:
    TListaImagem(const QString &nome, QSize tamanho, QObject *parent = nullptr);

    QSize tamanho() const { return m_tamanho; }
    int quantidade() const { return int(m_imagens.size()); }
    int adicionar(const QPixmap &imagem);
    // The picture at `indice` (an empty pixmap when there is none).
    QPixmap imagem(int indice) const { return m_imagens.value(indice); }
    QIcon icone(int indice) const;

private:
    QSize m_tamanho;
    QList<QPixmap> m_imagens;
};

class TDmImagem : public QObject
{
    Q_OBJECT

public:
    // The pictures of imlCadastro, by index.
    enum ImagemCadastro {
        imgPesquisar,
        imgAnterior,
        imgProximo,
        imgInserir,
        imgExcluir,
        imgEditar,
        imgGravar,
        imgCancelar,
        imgCustom,
        imgAuditoria,
        imgOperacoes,
        imgAtualizar,
        imgRelatorios,
        imgPrimeiro,
        imgUltimo,
        imgImprimir,
        imgFechar,
        imgConfigurar,
        imgUsuario,
        imgDinheiro,
        imgCartao,
        imgEstoque,
        imgImportar,
        imgExportar,
        imgAjuda,
        QuantidadeImagensCadastro
    };
    // imlCheckbox
    enum ImagemCheckbox { imgMarcado, imgDesmarcado };
    // imlOrdenacaoGrid
    enum ImagemOrdenacao { imgCrescente, imgDecrescente, imgNaoOrdenavel };

    explicit TDmImagem(QObject *parent = nullptr);
    ~TDmImagem() override;

    // The program's image lists (the last created), or null.
    static TDmImagem *instancia();

    TListaImagem *imlCadastro = nullptr;      // 24×24
    TListaImagem *imlCheckbox = nullptr;      // 32×32
    TListaImagem *imlOrdenacaoGrid = nullptr; // 16×16
};
