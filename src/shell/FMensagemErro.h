#pragma once
// The program's error window "Mensagem do sistema": the message, and on request its details.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmMensagemErro : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AlturaSemDetalhe = 188;
    static constexpr int AlturaComDetalhe = 307;

    explicit TFrmMensagemErro(QWidget *parent = nullptr);

    // Clears both texts, sets the message (line breaks kept) and the detail; "Exibir detalhes" is shown
    // only when there is a detail.
    void Preparar(const QString &mensagem, const QString &detalhe);

    QPlainTextEdit *MemoErro = nullptr;
    QPlainTextEdit *MemoDetalhe = nullptr;
    QLabel *PanelIcone = nullptr;
    QPushButton *btnContinuar = nullptr;
    QCheckBox *chkExibirDetalhes = nullptr;

private:
    void exibirDetalhes(bool exibir);
};

// Shows the error window modally and frees it.
void MostrarErro(const QString &mensagem, const QString &detalhe = QString());
