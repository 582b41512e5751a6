#pragma once
// The grid companion: attached to one DbGrid, it sorts the dataset by a click on a column title
// (ascending, then descending on a second click of the same title) and marks the sorted column with
// an image; it searches the sorted column while the user types (the typed characters gather for
// 1.5 s, upper-cased and without accents); and it may add a first column of check marks keyed by
// the text of a key field, so that the marks survive sorting and are read back as keys.
//
// The companion chains itself into the grid's signals and into the dataset's after-open and
// after-insert handlers, calling the handlers that were there before after its own work.

#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace widgets {
class DbGrid;
}

class TValtDbGrid : public QObject
{
    Q_OBJECT

public:
    // The images the companion draws: the check box (0 checked, 1 unchecked) and the sort marks
    // (0 ascending, 1 descending, 2 a column that cannot be sorted).
    enum class Lista { Checkbox, Ordenacao };
    using FonteImagens = std::function<QPixmap(Lista lista, int indice)>;
    // The program hands its shared image lists here; without them the companion draws its own.
    static void DefinirFonteImagens(FonteImagens fonte);
    static QPixmap Imagem(Lista lista, int indice);

    // Milliseconds of a monotonic clock; tests replace it to step over the typing pause.
    using Relogio = std::function<qint64()>;
    static constexpr int IntervaloBusca = 1500;

    // Owned by `dono` (the screen); the grid must live as long as the companion is used.
    explicit TValtDbGrid(widgets::DbGrid *grade, QObject *dono = nullptr);
    ~TValtDbGrid() override;

    widgets::DbGrid *Grade() const;

    void AtivarOrdenacao(bool ativar);
    bool OrdenacaoAtiva() const { return m_ordenacao; }
    void AtivarMarcacao(const QString &campoChave, bool ativar);
    bool MarcacaoAtiva() const { return m_marcacao; }

    int QuantidadeMarcados() const;
    bool RegistroMarcado() const;
    // The checked keys in the order they were first marked, joined by ",".
    QString ChavesMarcadas() const;
    void MarcarTodos();
    void DesmarcarTodos();
    // Toggles the current row's mark.
    void InverterMarcacao();

    // The view column last sorted (-1: none) and its direction.
    int ColunaOrdenacao() const { return m_colunaOrdenacao; }
    bool Descendente() const { return m_descendente; }
    // What a click on the title of `coluna` does (also when the program clicks it).
    void ClicarTitulo(int coluna);
    // The characters typed so far (empty once the pause has passed).
    QString BufferBusca() const;
    void SetRelogio(Relogio relogio) { m_relogio = std::move(relogio); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Marca
    {
        QString chave;
        bool marcado;
    };

    db::DataSet *dataSet() const;
    db::Field *campoChave() const;
    QString chaveAtual() const;
    int indiceMarca(const QString &chave) const;
    void definirMarca(const QString &chave, bool marcado);
    bool marcado(const QString &chave) const;
    void marcarTodos(bool marcado);
    void ligarDataSet();
    void atualizarImagens();
    void atualizarGrade();
    bool teclaDigitada(const QString &texto);
    void buscar();
    qint64 agora() const;

    QPointer<widgets::DbGrid> m_grade;
    QPointer<db::DataSet> m_dataSet;
    QList<Marca> m_marcas;
    QString m_campoChave;
    bool m_marcacao = false;
    bool m_ordenacao = false;
    int m_colunaOrdenacao = -1;
    bool m_descendente = false;
    QString m_buffer;
    qint64 m_ultimaTecla = 0;
    Relogio m_relogio;
};
