#pragma once
// The photo frame: a JPEG held in a blob field shown in a fixed box, with buttons along its lower
// edge to import a file, paste from the clipboard, clear and export. The photo dataset is written
// at once, on its own; the master data source (the customer) decides when the buttons show.

#include <QFrame>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace db {
class DataSource;
class Field;
} // namespace db

class TFraDBImage : public QFrame
{
    Q_OBJECT

public:
    static constexpr int TamanhoMaximo = 65536;

    explicit TFraDBImage(QWidget *parent = nullptr);

    QLabel *Imagem;
    QToolButton *btnImportar, *btnColar, *btnApagar, *btnExportar;
    QAction *actImportar, *actColar, *actApagar, *actExportar;

    // Master data source, photo field, optional menu item to extend, box size, the field naming an
    // exported file and the key field that must be filled before a picture can be set.
    void Configurar(db::DataSource *master, db::Field *campoFoto, QMenu *menu, int altura, int largura,
                    const QString &campoNome, const QString &campoChave);
    // Read-only: the four buttons stay hidden (integrated customers).
    void DefinirSomenteLeitura(bool somenteLeitura);

    void Importar();
    void Colar();
    void Apagar();
    void Exportar();
    // Recomputes the picture and the actions.
    void Atualizar();

    // Checks and stores the bytes of a JPEG (import and paste share it).
    void GravarJpeg(const QByteArray &bytes);

private:
    void exibir();
    void atualizarAcoes();
    bool temFoto() const;
    bool estadoEdicaoMaster() const;

    QPointer<db::DataSource> m_master;
    db::Field *m_campoFoto = nullptr;
    QString m_campoNome;
    QString m_campoChave;
    int m_altura = 109;
    int m_largura = 100;
    bool m_somenteLeitura = false;
};
