/*
 * Runs the rotating-card link window: the number typed in edtNumeroCartao is resolved through the
 * card module's search, the card row opens in DmCartaoRotativo->dts and the account it reaches
 * opens in DmConta->dtsIdentificarConta, which fills the read-only photo, balance and notes panel.
 * perguntar then offers, by the card's flags, to create a link, change or remove one, or go back.
 * Creating or changing puts the card row in edit so FraCliente can pick a customer, and Vincular
 * writes the link. Reiniciar cancels and closes both datasets and returns to the number box.
 */
#include "customers/FCartaoRotativoVinculo.h"

#include "Comum/Excecoes.h"
#include "customers/DCartaoRotativo.h"
#include "customers/DCliente.h"
#include "customers/DConta.h"
#include "customers/FraDBImage.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FraDBEditLookup.h"
#include "widgets/DbEdit.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmCartaoRotativoVinculo::TFrmCartaoRotativoVinculo(QObject *dono)
    : T_FrmModeloCadastro(qobject_cast<QWidget *>(dono))
{
    setObjectName(QStringLiteral("FrmCartaoRotativoVinculo"));
    setWindowTitle(QStringLiteral("Vínculo de cartão rotativo"));
    resize(720, 420);
    // Both data modules are owned by the window; dsCartaoRotativo binds FraCliente to the card row
    // and dsIdentificarConta binds the read-only customer panel.
    DmCartaoRotativo = new TDmCartaoRotativo(this);
    DmConta = new TDmConta(this);
    dsCartaoRotativo = new db::DataSource(DmCartaoRotativo->dts, this);
    dsIdentificarConta = new db::DataSource(DmConta->dtsIdentificarConta, this);

    TabVinculo = new QWidget;
    TabVinculo->setObjectName(QStringLiteral("TabVinculo"));
    PageControlCadastro->addTab(TabVinculo, QStringLiteral("Vínculo de cartão rotativo"));
    ToolbarVinculo = new T_FrmModeloCadastroToolbar(TabVinculo);
    ToolbarVinculo->setObjectName(QStringLiteral("ToolbarVinculo"));

    edtNumeroCartao = new QLineEdit(TabVinculo);
    edtNumeroCartao->setObjectName(QStringLiteral("edtNumeroCartao"));
    // Only digits from 0 up to the largest int get through, so toInt in LocalizarCartao does not
    // overflow; 0 passes here and is rejected there.
    edtNumeroCartao->setValidator(new QIntValidator(0, 2147483647, edtNumeroCartao));
    edtNumeroCartao->setFixedWidth(160);
    QFont grande = edtNumeroCartao->font();
    // Enlarges the number box's font by 1.4, e.g. 10 pt becomes 14 pt.
    grande.setPointSizeF(grande.pointSizeF() * 1.4);
    edtNumeroCartao->setFont(grande);
    connect(edtNumeroCartao, &QLineEdit::returnPressed, this, &TFrmCartaoRotativoVinculo::LocalizarCartao);

    auto *painel = new QGroupBox(QStringLiteral("Cliente"), TabVinculo);
    painel->setObjectName(QStringLiteral("GroupBoxCliente"));
    FraFoto = new TFraDBImage(painel);
    // Each panel field is a read-only DbEdit on the identification result, named edt plus its
    // field name, e.g. edtSaldoAtual.
    auto edit = [this, painel](const char *campo) {
        auto *e = new widgets::DbEdit(dsIdentificarConta, QString::fromLatin1(campo), painel);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(campo));
        e->setDataReadOnly(true);
        return e;
    };
    edtNumeroCartaoUtilizado = edit("NumeroCartaoUtilizado");
    edtContaDescricao = edit("ContaDescricao");
    edtSaldoAtual = edit("SaldoAtual");
    edtValorRestante = edit("ValorLimiteConsumoDiarioRestante");
    for (widgets::DbEdit *e : {edtSaldoAtual, edtValorRestante})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memObservacoes = new widgets::DbMemo(dsIdentificarConta, QStringLiteral("Cliente_Observacoes"), painel);
    memObservacoes->setDataReadOnly(true);
    memObservacoes->setMaximumHeight(60);
    auto *dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Nº do cartão"), painel), 0, 0);
    dados->addWidget(new QLabel(QStringLiteral("Cliente"), painel), 0, 1, 1, 2);
    dados->addWidget(edtNumeroCartaoUtilizado, 1, 0);
    dados->addWidget(edtContaDescricao, 1, 1, 1, 2);
    dados->addWidget(new QLabel(QStringLiteral("Saldo atual"), painel), 2, 0);
    dados->addWidget(new QLabel(QStringLiteral("Valor restante para consumo para hoje"), painel), 2, 1);
    dados->addWidget(edtSaldoAtual, 3, 0);
    dados->addWidget(edtValorRestante, 3, 1);
    dados->addWidget(new QLabel(QStringLiteral("Observações"), painel), 4, 0);
    dados->addWidget(memObservacoes, 5, 0, 1, 3);
    dados->setColumnStretch(2, 1);
    auto *linhaPainel = new QHBoxLayout(painel);
    linhaPainel->addWidget(FraFoto, 0, Qt::AlignTop);
    linhaPainel->addLayout(dados, 1);

    // The lookup writes IdClienteVinculado on the card row and shows NomeCartaoRotativoAmigavel,
    // searching customers through TDmCliente; perguntar puts the card row in edit before focusing
    // it.
    FraCliente = new TFraDBEditLookup(TabVinculo);
    FraCliente->setObjectName(QStringLiteral("FraCliente"));
    FraCliente->Vincular(DmCartaoRotativo->dts->fieldByName(QStringLiteral("IdClienteVinculado")),
                         DmCartaoRotativo->dts->fieldByName(QStringLiteral("NomeCartaoRotativoAmigavel")), nullptr,
                         nullptr, nullptr, &TDmCliente::staticMetaObject, dsCartaoRotativo);
    FraCliente->LabelDescricaoCampo->setText(QStringLiteral("Cliente vinculado ao cartão"));

    auto *topo = new QHBoxLayout;
    auto *lblNumero = new QLabel(QStringLiteral("Número do cartão rotativo"), TabVinculo);
    lblNumero->setBuddy(edtNumeroCartao);
    topo->addWidget(lblNumero);
    topo->addWidget(edtNumeroCartao);
    topo->addStretch(1);
    auto *pagina = new QVBoxLayout(TabVinculo);
    pagina->addWidget(ToolbarVinculo);
    pagina->addLayout(topo);
    pagina->addWidget(painel);
    pagina->addWidget(FraCliente);
    pagina->addStretch(1);

    // The toolbar drives the card dataset, but its standard actions are hidden: the window is
    // driven by Enter in the number box, F2 and F9.
    ToolbarVinculo->Inicializar(Funcionalidade, DmCartaoRotativo->dts, edtNumeroCartao);
    for (QAction *a : {ToolbarVinculo->actLocalizar, ToolbarVinculo->actLocalizarPesquisaAnterior,
                       ToolbarVinculo->actLocalizarPesquisaProximo, ToolbarVinculo->actDataSetInsert,
                       ToolbarVinculo->actDataSetDelete, ToolbarVinculo->actDataSetEdit, ToolbarVinculo->actDataSetPost,
                       ToolbarVinculo->actDataSetCancel, ToolbarVinculo->actAtualizar, ToolbarVinculo->actRelatorios,
                       ToolbarVinculo->actAuditoria})
        a->setVisible(false);
    ToolbarVinculo->actCustom1->setText(QStringLiteral("F2-Reiniciar"));
    ToolbarVinculo->actCustom2->setText(QStringLiteral("F9-Vincular"));
    ToolbarVinculo->DefinirPermissaoCustom(1, -1, 0);
    ToolbarVinculo->DefinirPermissaoCustom(2, -1, 0);
    connect(ToolbarVinculo->actCustom1, &QAction::triggered, this, &TFrmCartaoRotativoVinculo::Reiniciar);
    connect(ToolbarVinculo->actCustom2, &QAction::triggered, this, &TFrmCartaoRotativoVinculo::Vincular);
    // Following the card source's state keeps F9 enabled exactly while the card row is being
    // edited.
    connect(dsCartaoRotativo, &db::DataSource::stateChanged, this, &TFrmCartaoRotativoVinculo::atualizarAcoes);

    FraFoto->Configurar(dsIdentificarConta, DmConta->dtsIdentificarConta->fieldByName(QStringLiteral("Foto")), nullptr,
                        105, 85, QStringLiteral("ContaDescricao"), QStringLiteral("IdConta"));
    FraFoto->DefinirSomenteLeitura(true);

    Criar();
    // Placed after Criar, so whatever visibility Criar gives these actions is overridden before
    // the buttons are arranged.
    for (QAction *a : {ToolbarVinculo->actDataSetInsert, ToolbarVinculo->actDataSetDelete,
                       ToolbarVinculo->actDataSetEdit, ToolbarVinculo->actDataSetPost, ToolbarVinculo->actDataSetCancel,
                       ToolbarVinculo->actRelatorios})
        a->setVisible(false);
    ToolbarVinculo->OrganizarBotoes();
    // Initial sync: F9 starts disabled, since the card dataset is not in edit.
    atualizarAcoes();
    edtNumeroCartao->setFocus();
}

TFrmCartaoRotativoVinculo::~TFrmCartaoRotativoVinculo()
{
    // The data modules go before the frames that listen to them.
    disconnect(dsCartaoRotativo, nullptr, this, nullptr);
    disconnect(dsIdentificarConta, nullptr, FraFoto, nullptr);
    disconnect(DmConta->dtsIdentificarConta, nullptr, FraFoto, nullptr);
}

void TFrmCartaoRotativoVinculo::atualizarAcoes()
{
    ToolbarVinculo->actCustom2->setEnabled(DmCartaoRotativo->dts->isEditing());
}

// Cancel comes before close so a pending link choice is dropped, not written; closing both
// datasets empties the panel and the lookup, and focus returns to the number box for the next
// card.
void TFrmCartaoRotativoVinculo::Reiniciar()
{
    if (DmCartaoRotativo->dts->isEditing())
        DmCartaoRotativo->dts->cancel();
    DmConta->dtsIdentificarConta->close();
    DmCartaoRotativo->dts->close();
    edtNumeroCartao->clear();
    edtNumeroCartao->setFocus();
    atualizarAcoes();
}

void TFrmCartaoRotativoVinculo::LocalizarCartao()
{
    // Blank, non-numeric or non-positive text does nothing; leading zeros are accepted, e.g. 0042
    // reads as 42.
    const QString texto = edtNumeroCartao->text().trimmed();
    bool ok = false;
    const int digitado = texto.toInt(&ok);
    if (!ok || digitado <= 0)
        return;
    db::DataSet *pesquisa = DmCartaoRotativo->dtsPesquisa;
    pesquisa->close();
    DmCartaoRotativo->PesquisarPorNumero(texto);
    pesquisa->open();
    // The exact-number search is tried first; only when it does not give exactly one row does
    // Pesquisar(texto) run, and the window goes on only if that returns 1. The number then comes
    // from dtsPesquisa's current row.
    if (pesquisa->recordCount() != 1 && DmCartaoRotativo->Pesquisar(texto) != 1)
        return;
    const int numero = pesquisa->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->asInteger();
    // The card row and the account it reaches are opened for the resolved number, and the box is
    // cleared for the next read before perguntar asks what to do.
    DmCartaoRotativo->FiltrarPorNumero(numero);
    DmCartaoRotativo->dts->open();
    edtNumeroCartao->clear();
    DmConta->Identificar(numero);
    perguntar();
}

void TFrmCartaoRotativoVinculo::perguntar()
{
    db::DataSet *cartao = DmCartaoRotativo->dts;
    db::DataSet *conta = DmConta->dtsIdentificarConta;
    if (cartao->isEmpty())
        return;
    // The number shown prefers the account's NumeroCartaoUtilizado and falls back to the card's
    // own number when identification returned no row.
    const QString numero = conta->isActive() && !conta->isEmpty()
                               ? conta->fieldByName(QStringLiteral("NumeroCartaoUtilizado"))->asString()
                               : cartao->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->asString();
    // Unlinked card: a result of 0, paired with Criar novo vínculo, puts the card row in edit and
    // focuses the customer lookup; any other result restarts.
    if (cartao->fieldByName(QStringLiteral("StClienteNaoVinculado"))->asBoolean()) {
        const int r = DialogService::personalizada(
            windowTitle(),
            QStringLiteral("O cartão rotativo ") + numero + QStringLiteral(" não está vinculado a nenhum cliente. ") +
                QStringLiteral("O que você deseja?"),
            3, false, 1, 1, {QStringLiteral(" Criar novo vínculo "), QStringLiteral("Retornar")});
        if (r == 0) {
            cartao->edit();
            FraCliente->setFocus();
            FraCliente->DBEdit->setFocus();
        } else {
            Reiniciar();
        }
    } else if (cartao->fieldByName(QStringLiteral("StClienteVinculado"))->asBoolean()) {
        // Linked card: the customer name likewise prefers the account's ContaDescricao over the
        // card's NomeCliente.
        const QString cliente = conta->isActive() && !conta->isEmpty()
                                    ? conta->fieldByName(QStringLiteral("ContaDescricao"))->asString()
                                    : cartao->fieldByName(QStringLiteral("NomeCliente"))->asString();
        const int r = DialogService::personalizada(
            windowTitle(),
            QStringLiteral("O cartão rotativo ") + numero + QStringLiteral(" está vinculado ao cliente ") + cliente +
                QStringLiteral(".") + QStringLiteral("O que você deseja?"),
            3, false, 2, 2,
            {QStringLiteral("Desvincular"), QStringLiteral(" Alterar cliente vinculado "), QStringLiteral("Retornar")});
        // 0 unlinks at once through the procedure, outside any transaction, then restarts; 1 puts
        // the card row in edit so another customer can be picked and written by F9; anything else
        // restarts.
        if (r == 0) {
            DmConta->DesvincularCartaoRotativo(numero.toInt());
            DialogService::mensagem(QStringLiteral("Cliente ") + cliente +
                                        QStringLiteral(" foi desvinculado do cartão rotativo ") + numero +
                                        QStringLiteral("."),
                                    windowTitle(), TipoMensagem::Informacao);
            Reiniciar();
        } else if (r == 1) {
            cartao->edit();
            FraCliente->DBEdit->setFocus();
        } else {
            Reiniciar();
        }
    }
    // A visitor's card stays displayed: nothing to ask.
    atualizarAcoes();
}

void TFrmCartaoRotativoVinculo::Vincular()
{
    db::DataSet *cartao = DmCartaoRotativo->dts;
    // Acts only while the card row is in edit, which perguntar sets for a new or changed link.
    if (!cartao->isEditing())
        return;
    db::DataSet *conta = DmConta->dtsIdentificarConta;
    const int numero = conta->isActive() && !conta->isEmpty()
                           ? conta->fieldByName(QStringLiteral("NumeroCartaoUtilizado"))->asInteger()
                           : cartao->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->asInteger();
    const int cliente = cartao->fieldByName(QStringLiteral("IdClienteVinculado"))->asInteger();
    // With no customer picked (id 0 or less) the row stays in edit and focus goes back to the
    // lookup.
    if (cliente <= 0) {
        DialogService::mensagem(QStringLiteral("Informe o cliente que será vinculado ao cartão rotativo."),
                                windowTitle(), TipoMensagem::Aviso);
        FraCliente->DBEdit->setFocus();
        return;
    }
    // StClienteVinculado is read before writing: a card already linked is first unlinked through
    // the procedure, and that and the UPDATE run in one transaction. Any exception undoes the
    // pending transaction and is rethrown, so the card row stays in edit.
    const bool vinculado = cartao->fieldByName(QStringLiteral("StClienteVinculado"))->asBoolean();
    db::Connection *conexao = DmConta->Conexao()->Conexao;
    conexao->beginTransaction();
    try {
        if (vinculado)
            DmConta->DesvincularCartaoRotativo(numero);
        DmConta->Conexao()->ExecutarSQL(QStringLiteral("UPDATE TbCartaoRotativo SET IdClienteVinculado = ") +
                                        QString::number(cliente) + QStringLiteral(" WHERE NumeroCartaoRotativo = ") +
                                        QString::number(numero));
        conexao->commit();
    } catch (...) {
        DmConta->Conexao()->DesfazerTransacaoPendente();
        throw;
    }
    // The link was written by SQL, so the edit buffer is cancelled rather than posted; Atualizar
    // and Identificar then read the new link back into the card row and the panel.
    cartao->cancel();
    DmCartaoRotativo->Atualizar();
    DmConta->Identificar(numero);
    atualizarAcoes();
}
