#include "sales/FEntregaProduto.h"

#include "Comum/Excecoes.h"
#include "Comum/Formatacao.h"
#include "admin/DUsuario.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "framework/FModeloAutorizarOperacao.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/UContextoTrabalho.h"
#include "platform/AppContext.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "sales/FraIdentificarOperador.h"
#include "sales/FraListaProduto.h"
#include "sales/UEntregaProduto.h"
#include "stock/DCantina.h"
#include "stock/UContextoEstoque.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString dinheiro(const Money &valor)
{
    return FormatarNumero(QStringLiteral(",0.00"), valor);
}

int nivel(int funcionalidade)
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso ? acesso->TipoAcesso(funcionalidade) : 0;
}

// Grey: read only, out of the tab order, button face. Open: editable, in the tab order, window colour.
void aparencia(QLineEdit *edit, bool aberto)
{
    edit->setReadOnly(!aberto);
    edit->setFocusPolicy(aberto ? Qt::StrongFocus : Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(aberto ? QPalette::Base : QPalette::Button));
    edit->setPalette(p);
}

Money dinheiroDe(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return Money();
    if (valor.canConvert<Money>() && valor.userType() == qMetaTypeId<Money>())
        return valor.value<Money>();
    return Money::fromString(valor.toString());
}

} // namespace

TFrmEntregaProdutoDetalhe::TFrmEntregaProdutoDetalhe(TDmLancamentoConsumo *lancamento, QWidget *parent)
    : TFrmLancamentoConsumoDetalheModelo(lancamento, parent)
{
    setObjectName(QStringLiteral("FrmEntregaProdutoDetalhe"));
    setWindowTitle(QStringLiteral("Venda com cartão"));
}

TFrmEntregaProduto::TFrmEntregaProduto(QObject *dono) : T_FrmModeloCadastro(qobject_cast<QWidget *>(dono))
{
    setObjectName(QStringLiteral("FrmEntregaProduto"));
    setWindowTitle(QStringLiteral("Venda com cartão"));
    resize(900, 600);

    Autorizar = [this](int funcionalidade, const QString &mensagem, QString &justificativa, int &idUsuario) {
        T_FrmModeloAutorizarOperacao janela(this);
        return janela.Autorizar(funcionalidade, mensagem, justificativa, idUsuario);
    };

    // Sale page.
    TabEntrega = new QWidget;
    TabEntrega->setObjectName(QStringLiteral("TabEntrega"));
    PageControlCadastro->addTab(TabEntrega, QStringLiteral("Venda com cartão"));
    ToolbarEntrega = new T_FrmModeloCadastroToolbar(TabEntrega);
    ToolbarEntrega->setObjectName(QStringLiteral("ToolbarEntrega"));
    FraIdentificarOperador = new TFraIdentificarOperador(TabEntrega);
    FraIdentificarContaCartao = new TFraIdentificarContaCartao(TabEntrega);
    FraListaProduto = new TFraListaProduto(TabEntrega);
    FraIdentificarOperador->Iniciar_DataModules();
    FraIdentificarContaCartao->Iniciar_DataModules();
    FraListaProduto->Iniciar_DataModules();

    FraIdentificarOperador->setFixedWidth(300);
    auto *topo = new QHBoxLayout;
    topo->addWidget(FraIdentificarOperador, 0, Qt::AlignTop);
    topo->addWidget(FraIdentificarContaCartao, 1);
    auto *paginaEntrega = new QVBoxLayout(TabEntrega);
    paginaEntrega->addWidget(ToolbarEntrega);
    paginaEntrega->addLayout(topo);
    paginaEntrega->addWidget(FraListaProduto, 1);

    ToolbarEntrega->Inicializar(Funcionalidade, FraListaProduto->DmLancamentoConsumo->dts,
                                FraIdentificarOperador->edtOperador);
    ToolbarEntrega->actCustom1->setText(QStringLiteral("F2-Reiniciar entrega"));
    ToolbarEntrega->actCustom2->setText(QStringLiteral("F7-Conceder desconto"));
    ToolbarEntrega->actCustom3->setText(QStringLiteral("F9-Finalizar entrega"));
    ToolbarEntrega->actCustom4->setText(QStringLiteral("F11-Definir observação"));
    ToolbarEntrega->actCustom5->setText(QStringLiteral("Venda em lote"));
    ToolbarEntrega->DefinirPermissaoCustom(1, -1, 0);
    ToolbarEntrega->DefinirPermissaoCustom(2, FuncionalidadeDesconto, 2);
    ToolbarEntrega->DefinirPermissaoCustom(3, -1, 0);
    ToolbarEntrega->DefinirPermissaoCustom(4, -1, 0);
    // The batch sale window is not part of this program yet: never shown.
    ToolbarEntrega->DefinirPermissaoCustom(5, -2, 1);
    connect(ToolbarEntrega->actCustom1, &QAction::triggered, this, &TFrmEntregaProduto::ReiniciarEntrega);
    connect(ToolbarEntrega->actCustom2, &QAction::triggered, this, &TFrmEntregaProduto::ConcederDesconto);
    connect(ToolbarEntrega->actCustom3, &QAction::triggered, this, &TFrmEntregaProduto::FinalizarEntrega);
    connect(ToolbarEntrega->actCustom4, &QAction::triggered, this, &TFrmEntregaProduto::DefinirObservacao);

    connect(FraIdentificarOperador, &TFraIdentificarOperador::identificado, this,
            &TFrmEntregaProduto::operadorIdentificado);
    connect(FraIdentificarContaCartao, &TFraIdentificarContaCartao::Identificacao, this,
            &TFrmEntregaProduto::cartaoIdentificado);
    FraIdentificarOperador->edtOperador->installEventFilter(this);

    // Registered sales page.
    TabVendas = new QWidget;
    TabVendas->setObjectName(QStringLiteral("TabVendas"));
    PageControlCadastro->addTab(TabVendas, QStringLiteral("Vendas com cartão registradas"));
    ToolbarVendas = new T_FrmModeloCadastroToolbar(TabVendas);
    ToolbarVendas->setObjectName(QStringLiteral("ToolbarVendas"));
    DmVendas = new TDmLancamentoConsumo(this);
    DmCantina = new TDmCantina(this);
    DmUsuarioVendas = new TDmUsuario(this);
    dsVendas = new db::DataSource(DmVendas->dts, this);
    dsVendas->setObjectName(QStringLiteral("dsVendas"));

    cboEstoque = new QComboBox(TabVendas);
    cboEstoque->setObjectName(QStringLiteral("cboEstoque"));
    cboUsuario = new QComboBox(TabVendas);
    cboUsuario->setObjectName(QStringLiteral("cboUsuario"));
    cboEstoque->setMinimumWidth(200);
    cboUsuario->setMinimumWidth(180);
    edtDataInicial = new QDateEdit(TabVendas);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new QDateEdit(TabVendas);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    for (QDateEdit *d : {edtDataInicial, edtDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    edtConta = new QLineEdit(TabVendas);
    edtConta->setObjectName(QStringLiteral("edtConta"));
    edtConta->setMaxLength(50);
    grdVendas = new widgets::DbGrid(TabVendas);
    grdVendas->setObjectName(QStringLiteral("grdVendas"));
    grdVendas->setReadOnly(true);
    grdVendas->setRowSelect(true);
    grdVendas->setDataSource(dsVendas);
    grdVendas->setColumns({{QStringLiteral("NomeUsuario"), QString(), 160},
                           {QStringLiteral("ContaDescricao"), QString(), 200},
                           {QStringLiteral("DataHoraConsumo"), QString(), 130},
                           {QStringLiteral("QtdeItens"), QString(), 70},
                           {QStringLiteral("ValorTotal"), QString(), 90},
                           {QStringLiteral("ValorDesconto"), QString(), 90},
                           {QStringLiteral("_TotalGeral"), QString(), 90}});
    memObservacao = new widgets::DbMemo(dsVendas, QStringLiteral("Observacao"), TabVendas);
    memObservacao->setObjectName(QStringLiteral("memObservacao"));
    memObservacao->setDataReadOnly(true);
    memObservacao->setMaximumHeight(60);

    auto rotulo = [this](const QString &texto, QWidget *buddy) {
        auto *l = new QLabel(texto, TabVendas);
        l->setBuddy(buddy);
        return l;
    };
    auto *filtros = new QGridLayout;
    filtros->addWidget(rotulo(QStringLiteral("Estoque"), cboEstoque), 0, 0);
    filtros->addWidget(rotulo(QStringLiteral("Data da venda (inicial)"), edtDataInicial), 0, 1);
    filtros->addWidget(rotulo(QStringLiteral("Data da venda (final)"), edtDataFinal), 0, 2);
    filtros->addWidget(rotulo(QStringLiteral("Usuário"), cboUsuario), 0, 3);
    filtros->addWidget(rotulo(QStringLiteral("Conta"), edtConta), 0, 4);
    filtros->addWidget(cboEstoque, 1, 0);
    filtros->addWidget(edtDataInicial, 1, 1);
    filtros->addWidget(edtDataFinal, 1, 2);
    filtros->addWidget(cboUsuario, 1, 3);
    filtros->addWidget(edtConta, 1, 4);
    filtros->setColumnStretch(4, 1);
    auto *paginaVendas = new QVBoxLayout(TabVendas);
    paginaVendas->addWidget(ToolbarVendas);
    paginaVendas->addLayout(filtros);
    paginaVendas->addWidget(grdVendas, 1);
    paginaVendas->addWidget(rotulo(QStringLiteral("Observação"), memObservacao));
    paginaVendas->addWidget(memObservacao);

    ToolbarVendas->Inicializar(Funcionalidade, DmVendas->dts, cboEstoque);
    ToolbarVendas->actCustom1->setText(QStringLiteral("F11-2ª via do comprovante"));
    ToolbarVendas->actCustom2->setText(QStringLiteral("F4-Detalhamento"));
    ToolbarVendas->DefinirPermissaoCustom(1, -1, 0);
    ToolbarVendas->DefinirPermissaoCustom(2, -1, 0);
    connect(ToolbarVendas->actCustom1, &QAction::triggered, this, &TFrmEntregaProduto::ImprimirSegundaVia);
    connect(ToolbarVendas->actCustom2, &QAction::triggered, this, &TFrmEntregaProduto::Detalhar);
    // "Localizar" applies the filters of this page.
    disconnect(ToolbarVendas->actLocalizar, &QAction::triggered, nullptr, nullptr);
    connect(ToolbarVendas->actLocalizar, &QAction::triggered, this, &TFrmEntregaProduto::LocalizarVendas);
    connect(dsVendas, &db::DataSource::stateChanged, this, &TFrmEntregaProduto::atualizarAcoesVendas);
    connect(dsVendas, &db::DataSource::dataChanged, this, &TFrmEntregaProduto::atualizarAcoesVendas);
    connect(cboEstoque, &QComboBox::currentIndexChanged, this, &TFrmEntregaProduto::fecharVendas);
    connect(cboUsuario, &QComboBox::currentIndexChanged, this, &TFrmEntregaProduto::fecharVendas);
    connect(edtDataInicial, &QDateEdit::dateChanged, this, &TFrmEntregaProduto::fecharVendas);
    connect(edtDataFinal, &QDateEdit::dateChanged, this, &TFrmEntregaProduto::fecharVendas);
    connect(edtConta, &QLineEdit::textChanged, this, &TFrmEntregaProduto::fecharVendas);

    Criar();
    const QList<QAction *> padrao = {ToolbarEntrega->actLocalizar, ToolbarEntrega->actLocalizarPesquisaAnterior,
                                     ToolbarEntrega->actLocalizarPesquisaProximo, ToolbarEntrega->actDataSetInsert,
                                     ToolbarEntrega->actDataSetDelete, ToolbarEntrega->actDataSetEdit,
                                     ToolbarEntrega->actDataSetPost, ToolbarEntrega->actDataSetCancel,
                                     ToolbarEntrega->actAtualizar, ToolbarEntrega->actRelatorios,
                                     ToolbarEntrega->actAuditoria, ToolbarVendas->actLocalizarPesquisaAnterior,
                                     ToolbarVendas->actLocalizarPesquisaProximo, ToolbarVendas->actDataSetInsert,
                                     ToolbarVendas->actDataSetDelete, ToolbarVendas->actDataSetEdit,
                                     ToolbarVendas->actDataSetPost, ToolbarVendas->actDataSetCancel,
                                     ToolbarVendas->actAtualizar, ToolbarVendas->actRelatorios,
                                     ToolbarVendas->actAuditoria};
    for (QAction *a : padrao)
        a->setVisible(false);
    ToolbarVendas->actLocalizar->setVisible(true);
    ToolbarEntrega->OrganizarBotoes();
    ToolbarVendas->OrganizarBotoes();
    atualizarAcoesVendas();

    // The logged-in operator is identified at once.
    const TContextoTrabalho *acesso = ContextoTrabalho();
    FraIdentificarOperador->edtOperador->setText(acesso ? acesso->Login.toLower() : QString());
    FraIdentificarOperador->Preparar();
    DefinirEtapa(Etapa::Operador);
    enviarEnter();
}

TFrmEntregaProduto::~TFrmEntregaProduto()
{
    disconnect(dsVendas, nullptr, this, nullptr);
    disconnect(FraIdentificarContaCartao, nullptr, this, nullptr);
    disconnect(FraIdentificarOperador, nullptr, this, nullptr);
}

void TFrmEntregaProduto::enviarEnter()
{
    QCoreApplication::postEvent(FraIdentificarOperador->edtOperador,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

void TFrmEntregaProduto::DefinirEtapa(Etapa etapa)
{
    m_etapa = etapa;
    QLineEdit *operador = FraIdentificarOperador->edtOperador;
    QLineEdit *cartao = FraIdentificarContaCartao->edtPesquisa;
    switch (etapa) {
    case Etapa::Operador:
        aparencia(operador, true);
        aparencia(cartao, false);
        aparencia(FraListaProduto->edtProduto, false);
        aparencia(FraListaProduto->edtQuantidade, false);
        break;
    case Etapa::Cartao:
        if (nivel(FuncionalidadeSelecionarUsuario) < 2)
            aparencia(operador, false);
        aparencia(cartao, true);
        aparencia(FraListaProduto->edtProduto, false);
        aparencia(FraListaProduto->edtQuantidade, false);
        break;
    case Etapa::Produtos:
        aparencia(operador, false);
        aparencia(cartao, false);
        aparencia(FraListaProduto->edtProduto, true);
        aparencia(FraListaProduto->edtQuantidade, true);
        break;
    }
    const bool produtos = etapa == Etapa::Produtos;
    ToolbarEntrega->actCustom2->setEnabled(produtos && nivel(FuncionalidadeDesconto) >= 2);
    ToolbarEntrega->actCustom3->setEnabled(produtos);
    QWidget *foco = etapa == Etapa::Operador ? static_cast<QWidget *>(operador)
                    : etapa == Etapa::Cartao ? static_cast<QWidget *>(cartao)
                                             : static_cast<QWidget *>(FraListaProduto->edtProduto);
    foco->setFocus();
}

void TFrmEntregaProduto::operadorIdentificado()
{
    if (!FraIdentificarOperador->OperadorEscolhido())
        return;
    DefinirEtapa(Etapa::Cartao);
    FraIdentificarContaCartao->Preparar();
}

void TFrmEntregaProduto::cartaoIdentificado()
{
    if (m_etapa != Etapa::Cartao)
        return;
    if (!FraIdentificarContaCartao->Identificado()) {
        // A number that reaches no account says so; a name search already showed what it found.
        if (FraIdentificarContaCartao->UltimoNumeroInformado() >= 0)
            DialogService::erro(QStringLiteral("Nenhuma conta foi encontrada para o cartão ") +
                                    QString::number(FraIdentificarContaCartao->UltimoNumeroInformado()) +
                                    QStringLiteral("."),
                                windowTitle());
        return;
    }
    const int numero = FraIdentificarContaCartao->NumeroCartaoUtilizado();
    if (numero <= 0) {
        DialogService::erro(
            QStringLiteral("Não é possível realizar entrega de produto sem cartão (cartão 0). Informe o cartão do "
                           "cliente."),
            windowTitle());
        FraIdentificarContaCartao->Reiniciar();
        return;
    }
    db::DataSet *conta = FraIdentificarContaCartao->dtsIdentificarConta();
    const bool permiteNegativo =
        conta->fieldByName(QStringLiteral("ClienteTipo_StPermiteSaldoNegativo"))->asBoolean();
    const Money saldo = conta->fieldByName(QStringLiteral("SaldoAtual"))->asMoney();
    if (!permiteNegativo && saldo <= Money()) {
        DialogService::erro(QStringLiteral("Saldo insuficiente para realizar entrega de produto."), windowTitle());
        DefinirEtapa(Etapa::Cartao);
        return;
    }
    DefinirEtapa(Etapa::Produtos);
    FraListaProduto->PrepararListaComCartao(numero, QStringLiteral("Código ou nome do produto para entrega"), nullptr,
                                            true, true, true);
    FraListaProduto->edtProduto->setFocus();
}

bool TFrmEntregaProduto::eventFilter(QObject *watched, QEvent *event)
{
    if (FraIdentificarOperador && watched == FraIdentificarOperador->edtOperador) {
        if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            // An Enter on an empty text keeps the operator already chosen and goes on to the card.
            if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
                FraIdentificarOperador->edtOperador->text().trimmed().isEmpty()) {
                if (m_etapa == Etapa::Operador)
                    operadorIdentificado();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_etapa != Etapa::Operador &&
                   !FraIdentificarOperador->OperadorEscolhido()) {
            DefinirEtapa(Etapa::Operador);
        }
    }
    return T_FrmModeloCadastro::eventFilter(watched, event);
}

void TFrmEntregaProduto::ReiniciarEntrega()
{
    FraIdentificarContaCartao->Reiniciar();
    if (FraListaProduto->DmLancamentoConsumoItem->dts->isActive())
        FraListaProduto->LimparLista();
    m_observacao.clear();
    DefinirEtapa(Etapa::Operador);
    FraIdentificarOperador->edtOperador->setFocus();
    enviarEnter();
}

void TFrmEntregaProduto::ConcederDesconto()
{
    if (m_etapa != Etapa::Produtos || nivel(FuncionalidadeDesconto) < 2)
        return;
    const QString titulo = QStringLiteral("Conceder desconto");
    QString texto = dinheiro(FraListaProduto->ObterValorDesconto());
    if (!DialogService::entrada(titulo, QStringLiteral("Valor do desconto"), texto))
        return;
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    Money valor;
    if (!Money::tryFromString(texto.trimmed(), &valor) || valor.isNegative()) {
        DialogService::erro(QStringLiteral("O valor ") + texto + QStringLiteral(" não é um valor válido."), titulo);
        return;
    }
    if (valor > FraListaProduto->ObterValorTotalParcial()) {
        DialogService::erro(QStringLiteral("Não é possível conceder um desconto maior que o valor a ser recebido."),
                            titulo);
        return;
    }
    FraListaProduto->DefinirValorDesconto(valor);
}

void TFrmEntregaProduto::DefinirObservacao()
{
    QString texto = m_observacao;
    if (DialogService::entrada(windowTitle(), QStringLiteral("Informe a observação"), texto, true))
        m_observacao = texto;
    else
        m_observacao.clear();
}

void TFrmEntregaProduto::FinalizarEntrega()
{
    if (FraListaProduto->QuantidadeLinhas() == 0) {
        DialogService::erro(QStringLiteral("É necessário adicionar pelo menos um item para finalizar a venda."),
                            windowTitle());
        return;
    }
    if (!FraIdentificarOperador->OperadorEscolhido()) {
        DialogService::erro(QStringLiteral("É necessário selecionar o operador da venda por cartão."), windowTitle());
        return;
    }
    const TContextoTrabalho *acesso = ContextoTrabalho();
    QString textoAuditoria;
    if (acesso && FraIdentificarOperador->IdUsuario() != acesso->IdUsuario) {
        textoAuditoria = QStringLiteral("O usuário selecionado para a venda \"") +
                         FraIdentificarOperador->NomeUsuario() + QStringLiteral("\" é diferente do usuário logado \"") +
                         acesso->NomeUsuario + QStringLiteral("\". ");
        if (DialogService::mensagem(textoAuditoria + QStringLiteral("\r\n\r\n") +
                                        QStringLiteral(" Deseja continuar mesmo assim?"),
                                    windowTitle(), TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
            return;
    }

    T_DmModeloConexao *conexao = FraListaProduto->DmLancamentoConsumo->Conexao();
    const int idConta = FraListaProduto->IdConta();
    const QString conta = QString::number(idConta);
    const Money saldo = dinheiroDe(conexao->ConsultarValor(
        QStringLiteral("SELECT SaldoAtual FROM TbConta WHERE IdConta = ") + conta, true));
    // A customer counts as valid while he is active; a rotating card's own account always does.
    const bool clienteValido =
        conexao
            ->ConsultarValor(QStringLiteral(" SELECT StAtivo = ( CASE\tWHEN\tEXISTS( SELECT 1 FROM TbCliente WHERE "
                                            "IdCliente = ( SELECT IdCliente FROM TbConta WHERE IdConta = ") +
                                 conta +
                                 QStringLiteral(") AND StAtivo = 1 )  OR EXISTS( SELECT 1 FROM TbConta WHERE "
                                                "NumeroCartaoRotativo IN ( SELECT NumeroCartaoRotativo FROM "
                                                "TbCartaoRotativo ) AND IdConta = ") +
                                 conta + QStringLiteral(" ) THEN 1 ELSE 0 END )"),
                             true)
            .toInt() != 0;
    const Money total = FraListaProduto->ObterValorTotalGeral();

    QString aviso, bloqueio;
    QList<int> bloqueadas;
    auto linha = [](QString &texto, const QString &mais) {
        texto += (texto.isEmpty() ? QString() : QStringLiteral("\r\n")) + mais;
    };
    const bool podeNegativo = nivel(FuncionalidadeSaldoNegativo) >= 2;
    if ((saldo - total).isNegative()) {
        aviso = QStringLiteral("O saldo deste cartão após a venda será de R$ ") + dinheiro(saldo - total) +
                QStringLiteral(".");
        if (!podeNegativo) {
            bloqueio = QStringLiteral(
                "Seu usuário não possui permissão para efetuar venda para cartão com saldo negativo.");
            bloqueadas << FuncionalidadeSaldoNegativo;
        }
    }
    // The customer's daily limit (his own, else his type's), less what the account bought today.
    const QVariant limite = conexao->ConsultarValor(
        QStringLiteral("SELECT CAST( ISNULL( c.ValorMaximoConsumoDiario, t.ValorMaximoConsumoDiario ) AS "
                       "VARCHAR(20) ) FROM TbConta ct INNER JOIN TbCliente c ON c.IdCliente = ct.IdCliente "
                       "LEFT JOIN TbClienteTipo t ON t.IdClienteTipo = c.IdClienteTipo WHERE ct.IdConta = ") +
            conta,
        false);
    const Money limiteDiario = dinheiroDe(limite);
    if (limiteDiario > Money()) {
        const Money consumido = dinheiroDe(conexao->ConsultarValor(
            QStringLiteral("SELECT CAST( ISNULL( -SUM( lcr.Valor ), 0 ) AS VARCHAR(20) ) FROM TbLancamentoCredito lcr "
                           "WHERE lcr.IdConta = ") +
                conta +
                QStringLiteral(" AND lcr.IdLancamentoConsumo IS NOT NULL AND lcr.DataHoraLancamento >= "
                               "DATEADD( DAY, DATEDIFF( DAY, 0, GETDATE() ), 0 )"),
            true));
        const Money restante = limiteDiario - consumido;
        if (total > restante) {
            linha(aviso, QStringLiteral("Esta venda ultrapassa o limite de consumo diário do cartão: restam R$ ") +
                             dinheiro(restante.isNegative() ? Money() : restante) + QStringLiteral(" para hoje."));
            if (!podeNegativo) {
                linha(bloqueio, QStringLiteral(
                                    "Seu usuário não possui permissão para efetuar venda acima do limite de consumo diário."));
                if (!bloqueadas.contains(FuncionalidadeSaldoNegativo))
                    bloqueadas << FuncionalidadeSaldoNegativo;
            }
        }
    }
    if (!clienteValido) {
        aviso += QStringLiteral("\r\n") + QStringLiteral("Este usuário está inativo.");
        if (nivel(FuncionalidadeUsuarioInativo) <= 1) {
            bloqueio += QStringLiteral("\r\n") +
                        QStringLiteral("Seu usuário não possui permissão para efetuar venda para usuário inativo.");
            bloqueadas << FuncionalidadeUsuarioInativo;
        }
    }
    if (DialogService::mensagem((aviso.isEmpty() ? QString() : aviso + QStringLiteral("\r\n")) +
                                    QStringLiteral("Deseja realmente finalizar a venda?"),
                                windowTitle(), TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
        return;

    // What the operator may not do alone needs a supervisor, one authorisation per functionality.
    bool autorizadoNegativo = false;
    if (!bloqueio.isEmpty()) {
        QString justificativa;
        QStringList autorizacoes;
        for (int funcionalidade : bloqueadas) {
            int autorizador = 0;
            if (!Autorizar || !Autorizar(funcionalidade, bloqueio.trimmed(), justificativa, autorizador))
                throw Exception(bloqueio.trimmed());
            if (funcionalidade == FuncionalidadeSaldoNegativo)
                autorizadoNegativo = true;
            const QVariant login = conexao->ConsultarValor(
                QStringLiteral("SELECT Login FROM TbUsuario WHERE IdUsuario = ") + QString::number(autorizador), false);
            autorizacoes << QStringLiteral("Autorizado por \"") + login.toString() + QStringLiteral("\" (") +
                                acesso->NomeFuncionalidade(funcionalidade).trimmed() + QStringLiteral("): ") +
                                justificativa.trimmed();
        }
        linha(textoAuditoria, aviso.trimmed());
        for (const QString &a : autorizacoes)
            linha(textoAuditoria, a);
    }

    db::DataSet *identificacao = FraIdentificarContaCartao->dtsIdentificarConta();
    const bool reter = identificacao->isActive() && !identificacao->isEmpty() &&
                       identificacao->fieldByName(QStringLiteral("StAtendenteDeveReterCartaoRotativo"))->asBoolean() &&
                       !identificacao->fieldByName(QStringLiteral("IdCliente"))->isNull();
    TEntregaProduto entrega;
    entrega.IdCantina = ContextoEstoque::IdCantina();
    entrega.IdUsuarioAtendente = FraIdentificarOperador->IdUsuario();
    entrega.IdConta = idConta;
    entrega.NumeroCartaoUtilizado = FraListaProduto->NumeroCartao();
    entrega.ValorDesconto = FraListaProduto->ObterValorDesconto();
    entrega.ValorTotalGeral = total;
    entrega.Observacao = m_observacao;
    entrega.DesvincularCartaoRotativo = reter;
    entrega.TextoAuditoria = textoAuditoria;
    entrega.PermiteSaldoNegativo = podeNegativo || autorizadoNegativo;
    int id = 0;
    try {
        id = GravarEntregaProduto(*FraListaProduto->DmLancamentoConsumo, *FraListaProduto->DmLancamentoConsumoItem,
                                  entrega);
    } catch (const std::exception &e) {
        conexao->DesfazerTransacaoPendente();
        DialogService::erro(QString::fromUtf8(e.what()), QStringLiteral("Erro"));
        ReiniciarEntrega();
        throw EAbortSilencioso();
    }
    m_ultimaVenda = id;
    if (reter)
        DialogService::aviso(QStringLiteral("Sr(a). atendente, retenha o cartão rotativo ") +
                                 QString::number(entrega.NumeroCartaoUtilizado) + QStringLiteral(" do cliente."),
                             windowTitle());
    if (acesso && acesso->StImprimirComprovantePosEntregaProduto)
        imprimirAposVenda(id);
    ReiniciarEntrega();
}

void TFrmEntregaProduto::imprimirAposVenda(int idLancamentoConsumo)
{
    TDmLancamentoConsumo venda(nullptr, FraListaProduto->DmLancamentoConsumo->Conexao());
    try {
        venda.FiltrarPorId(idLancamentoConsumo);
        venda.dts->open();
    } catch (const std::exception &e) {
        DialogService::aviso(QStringLiteral("Ocorreu um erro na impressão : ") + QString::fromUtf8(e.what()) +
                                 QStringLiteral("\r") +
                                 QStringLiteral("A venda foi concluída e a impressão pode ser feita posteriormente na "
                                                "aba \"Vendas com cartão registradas\"."),
                             windowTitle());
        return;
    }
    try {
        venda.ImprimirComprovante();
    } catch (const std::exception &e) {
        // The sale is recorded: say what the printer reported; the receipt is reprinted from the list.
        DialogService::erro(QStringLiteral("Verifique as configurações de impressora e imprima a 2ª via do recibo.") +
                                QStringLiteral("\r\n\r\n") + QString::fromUtf8(e.what()),
                            QStringLiteral("Erro na impressão"));
    }
}

void TFrmEntregaProduto::MudancaPagina()
{
    T_FrmModeloCadastro::MudancaPagina();
    if (PageControlCadastro->currentWidget() == TabVendas && !m_paginaVendasAberta)
        abrirPaginaVendas();
}

void TFrmEntregaProduto::abrirPaginaVendas()
{
    m_paginaVendasAberta = true;
    const TContextoTrabalho *acesso = ContextoTrabalho();
    const QSignalBlocker b1(cboEstoque), b2(cboUsuario), b3(edtDataInicial), b4(edtDataFinal);
    DmVendas->FiltrarPorId(0);
    DmVendas->dts->open();
    cboEstoque->clear();
    DmCantina->dts->close();
    DmCantina->FiltrarComVendas(acesso ? acesso->IdUsuario : 0);
    DmCantina->dts->open();
    for (DmCantina->dts->first(); !DmCantina->dts->eof(); DmCantina->dts->next())
        cboEstoque->addItem(DmCantina->dts->fieldByName(QStringLiteral("NomeCantina"))->asString(),
                            DmCantina->dts->fieldByName(QStringLiteral("IdCantina"))->asInteger());
    cboEstoque->setCurrentIndex(cboEstoque->count() > 0 ? 0 : -1);
    cboUsuario->clear();
    cboUsuario->addItem(QStringLiteral("(Todos)"), 0);
    DmUsuarioVendas->dts->close();
    DmUsuarioVendas->FiltrarAtendentes();
    DmUsuarioVendas->dts->open();
    for (DmUsuarioVendas->dts->first(); !DmUsuarioVendas->dts->eof(); DmUsuarioVendas->dts->next())
        cboUsuario->addItem(DmUsuarioVendas->dts->fieldByName(QStringLiteral("NomeUsuario"))->asString(),
                            DmUsuarioVendas->dts->fieldByName(QStringLiteral("IdUsuario"))->asInteger());
    const QDate hoje = platform::AppContext::today();
    edtDataInicial->setDate(hoje.addDays(-8));
    edtDataFinal->setDate(hoje);
    atualizarAcoesVendas();
}

void TFrmEntregaProduto::fecharVendas()
{
    DmVendas->dts->close();
    atualizarAcoesVendas();
}

void TFrmEntregaProduto::LocalizarVendas()
{
    if (!m_paginaVendasAberta)
        abrirPaginaVendas();
    DmVendas->dts->close();
    DmVendas->FiltrarVendas(cboEstoque->currentData().toInt(), cboUsuario->currentData().toInt(), 1, edtConta->text(),
                            edtDataInicial->date(), edtDataFinal->date());
    DmVendas->dts->open();
    AjustarColunasGrade(grdVendas);
    atualizarAcoesVendas();
}

void TFrmEntregaProduto::atualizarAcoesVendas()
{
    const bool linhas = DmVendas->dts->isActive() && !DmVendas->dts->isEmpty();
    ToolbarVendas->actCustom1->setEnabled(linhas);
    ToolbarVendas->actCustom2->setEnabled(linhas);
}

void TFrmEntregaProduto::ImprimirSegundaVia()
{
    if (!DmVendas->dts->isActive() || DmVendas->dts->isEmpty())
        return;
    DmVendas->ImprimirComprovante();
}

void TFrmEntregaProduto::Detalhar()
{
    if (!DmVendas->dts->isActive() || DmVendas->dts->isEmpty())
        return;
    TFrmEntregaProdutoDetalhe detalhe(DmVendas, this);
    DialogService::executarJanela(&detalhe);
}
