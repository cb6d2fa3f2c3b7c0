/*
 * Two screens that send separation maps to print again, one for a loading found by search and one
 * for a typed formula of loadings. The first is built by Monta in two variants chosen by
 * faturados_. There QueryCar holds the loading shown, and its open, scroll and close events run
 * Mostra, so the header follows the query. Reimprimir, reached from the button or from the closing
 * question, takes the loading from that query and the order from EditPedido. The formula screen
 * holds no query: it turns its text into a list of codes at the moment of printing.
 */
#include "transport/loadings/FormReImprMapa.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "transport/effectivation/ServicoExpedicao.h"
#include "transport/loadings/ImpressoesTransporte.h"
#include "transport/loadings/ReimpressaoMapa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormReImprMapa> FormReImprMapa;
QPointer<TFormImprMapaNF> FormImprMapaNF;
QPointer<TFormImprMapaColeta> FormImprMapaColeta;

namespace {

const QString Separe =
    QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos a serem impressos. Ex.: "
                   "?-4; 6; 12-20; 25-?");
const QString Assim = QStringLiteral("Assim o sistema selecionará os menores que 4, igual a 6, "
                                     "entre 12 e 20 e os maiores que 25.");

// Builds a field that only displays: it cannot be typed in, and Tab passes over it, so keyboard
// entry stops just at the fields meant for input.
TEdit *Leitura(QWidget *pai, const QString &nome)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clInfoBk);
    return e;
}

} // namespace

// The public constructor always gives the mapped variant; the invoiced one is reached through the
// protected constructor.
TFormReImprMapa::TFormReImprMapa(QWidget *parent) : TFormReImprMapa(false, parent) {}

// faturados_ has to be set in the initializer list, because Monta reads it for the object name,
// the search SQL and the button caption.
TFormReImprMapa::TFormReImprMapa(bool faturados, QWidget *parent)
    : TFormBase(parent), faturados_(faturados)
{
    Monta();
}

TFormReImprMapa::~TFormReImprMapa() = default;

void TFormReImprMapa::Monta()
{
    setObjectName(faturados_ ? QStringLiteral("FormImprMapaNF") : QStringLiteral("FormReImprMapa"));
    SetCaption(QStringLiteral("ReImprimir Mapa de Separação"));
    SetKeyPreview(true);
    resize(600, 280);

    // :0 is the loading and :1 the company, bound by position in AbreCarregamento. A loading of
    // another company therefore gives an empty result, which Mostra displays as no loading.
    QueryCar = new TQuery(&dbvux(), this);
    QueryCar->setObjectName(QStringLiteral("QueryCar"));
    QueryCar->SQL().SetText(QStringLiteral("select carcod, carempparcod, carsta from car where "
                                           "carcod = :0 and carempparcod = :1"));
    DsCar = new TDataSource(this);
    DsCar->SetDataSet(QueryCar);
    DsCar->SetAutoEdit(false);

    TConfiguracaoCadastro c;
    c.Fonte = DsCar;
    c.Botoes = bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = 72;
    c.LigaCodigo = false;
    // The company is read once here, when the form is built, while AbreCarregamento and the order
    // lookups read Sessao again at each call. The status is the other half of the choice: FT for
    // the invoiced variant, MP for the mapped one.
    c.SQLBusca = TReimpressaoMapa::SqlBuscaCarregamentos(
        Sessao.CodigoEmpresa, faturados_ ? QStringLiteral("FT") : QStringLiteral("MP"));
    // Keep this ahead of the AddButton call: nothing else in this method sets up ToolBar1, which
    // that call extends.
    new TControladorCadastro(this, c);
    tbReimprimir =
        ToolBar1->AddButton(QStringLiteral("tbReimprimir"),
                            faturados_ ? QStringLiteral("Imprimir") : QStringLiteral("Reimprimir"));
    tbReimprimir->OnClick = {this, [this](QObject *s) { tbReimprimirClick(s); }};
    // All three events share one handler because Mostra tests the dataset itself. After a close it
    // finds the query inactive and blanks the header, so no total of the previous loading stays on
    // screen.
    QueryCar->AfterOpen = {this, [this](TDataSet &d) { Mostra(d); }};
    QueryCar->AfterScroll = {this, [this](TDataSet &d) { Mostra(d); }};
    QueryCar->AfterClose = {this, [this](TDataSet &d) { Mostra(d); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(6, 6, 6, 6);
    v->addWidget(new TLabel(QStringLiteral("Carregamento"), Cliente()));
    auto *g = new QGridLayout;
    v->addLayout(g);
    auto campo = [&](const QString &nome, const QString &rotulo, int linha, int coluna) {
        g->addWidget(new TLabel(rotulo, Cliente()), linha, coluna);
        TEdit *e = Leitura(Cliente(), nome);
        g->addWidget(e, linha, coluna + 1);
        return e;
    };
    EditData = campo(QStringLiteral("EditData"), QStringLiteral("Data"), 0, 0);
    EditQtde = campo(QStringLiteral("EditQtde"), QStringLiteral("Qtde Pedidos"), 0, 2);
    EditValor = campo(QStringLiteral("EditValor"), QStringLiteral("Valor"), 1, 0);
    EditPeso = campo(QStringLiteral("EditPeso"), QStringLiteral("Peso"), 1, 2);
    EditStatus = campo(QStringLiteral("EditStatus"), QStringLiteral("Status"), 2, 0);
    EditVolume = campo(QStringLiteral("EditVolume"), QStringLiteral("Volume"), 2, 2);

    auto *pedido = new QHBoxLayout;
    pedido->addWidget(new TLabel(QStringLiteral("Pedido"), Cliente()));
    EditPedido = new TEdit(Cliente());
    EditPedido->SetName(QStringLiteral("EditPedido"));
    // Nine digits keep the code within a 32-bit int: the largest entry, 999999999, still converts
    // with toInt.
    EditPedido->SetMaxLength(9);
    EditPedido->setMaximumWidth(90);
    EditPedido->OnKeyPress = [this](QObject *, QChar &key) {
        // Space works as a shortcut to the order listing. The key is cleared first so that the
        // blank never reaches the text; other keys go through the numeric filter.
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbPvClick(bbPv);
            return;
        }
        FiltraTeclaNumerica(key);
    };
    EditPedido->OnExit = {this, [this](QObject *s) { EditPedidoExit(s); }};
    pedido->addWidget(EditPedido);
    bbPv = new TSpeedButton(Cliente());
    bbPv->SetName(QStringLiteral("bbPv"));
    bbPv->SetCaption(QStringLiteral("..."));
    bbPv->OnClick = {this, [this](QObject *s) { bbPvClick(s); }};
    pedido->addWidget(bbPv);
    EditCliente = Leitura(Cliente(), QStringLiteral("EditCliente"));
    pedido->addWidget(EditCliente, 1);
    v->addLayout(pedido);
    v->addStretch(1);

    // The question is asked only while a loading is shown. Yes prints and No skips the printing,
    // and both leave podeFechar as it came, so the form goes on closing; any other answer cancels
    // the close. After a successful reprint in the mapped variant QueryCar is already closed, so
    // leaving asks nothing. The invoiced variant keeps its loading and asks again.
    OnCloseQuery = [this](QObject *, bool &podeFechar) {
        if (!QueryCar->Active() || QueryCar->IsEmpty())
            return;
        switch (MostraMensagem(TReimpressaoMapa::PerguntaSair, MENS_GRAVACAO)) {
        case mrYes:
            Reimprimir();
            break;
        case mrNo:
            break;
        default:
            podeFechar = false;
        }
    };
}

// Zero stands for no loading, whether the query is closed or empty; Reimprimir and bbPvClick rely
// on that value.
int TFormReImprMapa::Carregamento() const
{
    return QueryCar->Active() && !QueryCar->IsEmpty()
               ? QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger()
               : 0;
}

// Fills the header from the current row or blanks it when there is none. The code is padded to ten
// digits: 42 is shown as 0000000042, and no loading as ten zeros.
void TFormReImprMapa::Mostra(TDataSet &d)
{
    const bool com = d.Active() && !d.IsEmpty();
    const int carcod = com ? d.FieldByName(QStringLiteral("carcod")).AsInteger() : 0;
    if (PanelCodigo)
        PanelCodigo->SetCaption(QStringLiteral(" Código => ") +
                                QStringLiteral("%1").arg(carcod, 10, 10, QLatin1Char('0')));
    // The loading's own header: the MT row's date and the totals of its invoices.
    const TResumoExpedicao r =
        com ? TServicoExpedicao::Resumo(Sessao.CodigoEmpresa, carcod) : TResumoExpedicao();
    // A loading whose summary carries no valid date leaves this field blank while the totals still
    // show. The other fields depend on com, so without a loading they are empty instead of showing
    // 0.
    EditData->SetText(r.DataHora.isValid()
                          ? r.DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                          : QString());
    EditQtde->SetText(com ? QString::number(r.Qtde) : QString());
    EditValor->SetText(com ? FormataValor(r.Valor) : QString());
    EditPeso->SetText(com ? FormataValor(r.Peso) : QString());
    EditStatus->SetText(com ? d.FieldByName(QStringLiteral("carsta")).AsString() : QString());
    EditVolume->SetText(com ? QString::number(r.Volume) : QString());
}

void TFormReImprMapa::AbreCarregamento(int carcod)
{
    // Closing first blanks the header through AfterClose, and opening fills it again through
    // AfterOpen. The values follow the order of :0 and :1 in the SQL.
    QueryCar->Close();
    QueryCar->Params().SetValues(VarArrayOf({Variant(carcod), Variant(Sessao.CodigoEmpresa)}));
    QueryCar->Open();
}

// Checks the typed order on leaving the field and shows its client. An empty code is valid, since
// the order is optional, and just clears the name.
void TFormReImprMapa::EditPedidoExit(QObject *)
{
    const QString codigo = EditPedido->Text().trimmed();
    if (codigo.isEmpty()) {
        EditCliente->Clear();
        return;
    }
    // The two statements take different parameters: company and order for the invoiced variant,
    // with the loading between them for the mapped one. The order of the values has to match the
    // SQL chosen below.
    const Variant params =
        faturados_ ? VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(codigo.toInt())})
                   : VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(Carregamento()),
                                 Variant(codigo.toInt())});
    const std::optional<Variant> nome =
        RetornaLinhaSQL(faturados_ ? TReimpressaoMapa::SqlPedidosFaturados(true)
                                   : TReimpressaoMapa::SqlPedidosMapeados(true),
                        params);
    // An order that is not found clears the old client name, so it cannot stand beside the wrong
    // code, and opens the listing at once for a choice.
    if (!nome) {
        EditCliente->Clear();
        bbPvClick(bbPv);
        return;
    }
    EditCliente->SetText(VarToStr(*nome));
}

void TFormReImprMapa::bbPvClick(QObject *)
{
    // The listing dialog binds only its search text: the company and the loading are numbers
    // of the program, never typed text.
    QString sql = QStringLiteral(
        "select pvcod as \"Código\", pardes as \"Descrição\" from pv join par on parcod = "
        "pvcliparcod where pvempparcod = ");
    sql += QString::number(Sessao.CodigoEmpresa);
    if (faturados_)
        sql += QStringLiteral(" and pvsta = 'FT'");
    else {
        sql += QStringLiteral(" and pvsta in ('MP', 'AA')");
        // With loading 57 shown, the condition becomes pvcarcod = 57. With none shown it is left
        // out, and the listing offers the company's orders in MP or AA whatever their loading.
        if (Carregamento() >= 1)
            sql += QStringLiteral(" and pvcarcod = ") + QString::number(Carregamento());
    }
    sql += QStringLiteral(" and pardes like :0 order by pardes");
    MostraListagemSemDataSource({EditPedido}, true, true, false, sql, {EditCliente});
}

void TFormReImprMapa::tbReimprimirClick(QObject *)
{
    Reimprimir();
}

// Returns false when no loading is shown or the printing raised an Exception, whose message is
// shown here instead of being passed on.
bool TFormReImprMapa::Reimprimir()
{
    const int carcod = Carregamento();
    if (carcod == 0)
        return false;
    // The mapped variant hands over the order in the wrapped form built by ArgumentoPedido, the
    // invoiced one just the trimmed text.
    const QString pedido = faturados_ ? EditPedido->Text().trimmed()
                                      : TReimpressaoMapa::ArgumentoPedido(EditPedido->Text());
    const QList<TToolButton *> botoes = {tbBuscar, tbReimprimir, tbSair};
    // The buttons are off during the call, so a second click cannot start another print or search
    // over the same loading.
    for (TToolButton *b : botoes)
        b->SetEnabled(false);
    bool impresso = false;
    try {
        TReimpressaoMapa::Reimprimir(Sessao.CodigoEmpresa, carcod, pedido);
        impresso = true;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    tbBuscar->SetEnabled(true);
    tbSair->SetEnabled(true);
    // A successful mapped reprint finishes with its loading: the button stays off and the query is
    // closed, which empties the header and makes Carregamento return 0. After a failure the
    // loading stays for another try. The invoiced variant keeps both in either case, so another
    // order of the same loading can follow.
    tbReimprimir->SetEnabled(!impresso || faturados_);
    if (impresso && !faturados_)
        QueryCar->Close();
    return impresso;
}

TFormImprMapaNF::TFormImprMapaNF(QWidget *parent) : TFormReImprMapa(true, parent) {}

TFormImprMapaColeta::TFormImprMapaColeta(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImprMapaColeta"));
    SetCaption(QStringLiteral("ReImprimir Notas Fiscais de Venda"));
    SetKeyPreview(true);
    resize(620, 220);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("IMPRESSÃO DO MAPA COLETA");
    c.Botoes = bcAjuda | bcSair;
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = 105;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("ReImprimir"));
    tbImprimir->OnClick = {this, [this](QObject *s) { tbImprimirClick(s); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(6, 6, 6, 6);
    auto *linha = new QHBoxLayout;
    linha->addWidget(new TLabel(QStringLiteral("Carregamento:"), Cliente()));
    EditCar = new TEdit(Cliente());
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetMaxLength(255);
    // Space opens the listing of loadings, as in the order field of the other screen, but the
    // filter here is the one for formulas, because the text may hold several numbers and
    // intervals.
    EditCar->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbLCarClick(bbLCar);
            return;
        }
        FiltraTeclaFormula(key);
    };
    linha->addWidget(EditCar, 1);
    bbLCar = new TSpeedButton(Cliente());
    bbLCar->SetName(QStringLiteral("bbLCar"));
    bbLCar->SetCaption(QStringLiteral("..."));
    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    bbLCar->OnClick = {this, [this](QObject *s) { bbLCarClick(s); }};
    linha->addWidget(bbLCar);
    v->addLayout(linha);
    v->addWidget(new TLabel(Separe, Cliente()));
    v->addWidget(new TLabel(Assim, Cliente()));
    v->addStretch(1);
}

TFormImprMapaColeta::~TFormImprMapaColeta() = default;

void TFormImprMapaColeta::bbLCarClick(QObject *)
{
    // The chosen code goes to the end of the formula, no separator added.
    TEdit escolha(this);
    escolha.hide();
    // The hidden field only receives the chosen code, so the formula already typed is not
    // overwritten, and a listing left without a choice changes nothing.
    if (!MostraListagemSemDataSource({&escolha}, true, true, false,
                                     TReimpressaoMapa::SqlListagemColeta(Sessao.CodigoEmpresa), {}))
        return;
    // With "4;" in the field, choosing 12 gives "4;12"; with "4" alone it gives "412", so the
    // semicolon has to be typed before the listing is opened. The cursor then goes to the end,
    // ready for the next one.
    EditCar->SetText(EditCar->Text() + escolha.Text());
    EditCar->SetSelStart(EditCar->Text().size());
}

// The formula is resolved at each click, so the list reflects the loadings offered at that moment.
void TFormImprMapaColeta::tbImprimirClick(QObject *)
{
    tbImprimir->SetEnabled(false);
    tbSair->SetEnabled(false);
    try {
        const QString lista =
            TReimpressaoMapa::CarregamentosColeta(Sessao.CodigoEmpresa, EditCar->Text());
        // A formula that selects none of the offered loadings has nothing to print.
        if (lista.isEmpty())
            throw Exception(TReimpressaoMapa::TextoSemCarregamento);
        ImprimeMapaSeparacaoCarregamentos(lista, QString());
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    tbImprimir->SetEnabled(true);
    tbSair->SetEnabled(true);
}
