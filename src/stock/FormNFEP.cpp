/*
 * Records what a production order has produced and lost, with the lots used, and can reverse or
 * print such an entry. AbreOrdem loads an order into QueryOP; its scroll handler then loads the
 * lots and the items, and each item scroll filters the lots and refreshes the controls. The flag
 * entrada_ separates entry from viewing and decides what is enabled. Typed quantities stay in the
 * cached rows of QueryOPI and QOPILote until ConfereEntrada checks them and ItensEntrada gathers
 * them for GravaEntradaProducao. A small dialog, TFormNFEPCalc, turns a quantity in stock units
 * into packages for the current item.
 */
#include "stock/FormNFEP.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/FormLote.h"
#include "stock/ControlesEstoque.h"
#include "stock/EntradaProducao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

QPointer<TFormNFEP> FormNFEP;

namespace {

// Places the label in grid row 0 and the edit below it in row 1 of the same column. An empty label
// adds none, which is how the employee's name sits beside the code without a heading.
TEdit *CaixaNFEP(QWidget *pai, QGridLayout *g, int coluna, const QString &nome,
                 const QString &rotulo, int largura, bool somenteLeitura)
{
    if (!rotulo.isEmpty())
        g->addWidget(new TLabel(rotulo, pai), 0, coluna);
    TEdit *e = EditEstoque(pai, nome, largura, somenteLeitura);
    g->addWidget(e, 1, coluna);
    return e;
}

// The source belongs to dono and is destroyed with it; the dataset is only referenced.
TDataSource *FonteNFEP(QObject *dono, const char *nome, TDataSet *dados)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(dados);
    return f;
}

// The order searches of the screen: the company's orders in the statuses (the company's code
// written as a number), newest first; ":0" the typed number.
QString SQLPesquisaOrdensNFEP(const QString &status, const QString &rotuloUsuario)
{
    // The status text goes straight into the IN list, so callers pass it already quoted, as in
    // 'AA','SP'. The order code is cast to text because LIKE needs text. Descending order would
    // put null timestamps first, hence "nulls last", and the code breaks ties between equal
    // timestamps.
    return QStringLiteral("select o.opcod, o.opempparcod, p.pardes as \"") + rotuloUsuario +
           QStringLiteral("\", o.opcadhorario as \"DtLanc\", o.opsta as status from op o left "
                          "join par p on p.parcod = o.opcadusuparcod where o.opempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" and o.opsta in (") + status +
           QStringLiteral(") and cast(o.opcod as text) like :0 order by o.opcadhorario desc "
                          "nulls last, o.opcod desc");
}

} // namespace

TFormNFEP::TFormNFEP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormNFEP"));
    SetCaption(QStringLiteral("Entrada de Produção"));
    SetKeyPreview(true);
    resize(1060, 680);

    QueryOP = new TQuery(&dbvux(), this);
    QueryOP->setObjectName(QStringLiteral("QueryOP"));
    // The company is part of the condition, so an order code of another company opens empty and
    // Codigo() then answers 0.
    QueryOP->SQL().SetText(QStringLiteral(
        "select opcod, opempparcod, opcadusuparcod, opcadhorario, opsta, opobsentrada from op "
        "where opcod = :0 and opempparcod = :1"));
    QueryOP->AddField(QStringLiteral("opcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QueryOP->AddField(QStringLiteral("opempparcod"), ftInteger);
    QueryOP->AddField(QStringLiteral("opcadusuparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Funcionário"));
    QueryOP->AddField(QStringLiteral("opcadhorario"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Dt. Lanc."));
    QueryOP->AddField(QStringLiteral("opsta"), ftString, 2);
    QueryOP->AddField(QStringLiteral("opobsentrada"), ftMemo);
    DsOP = FonteNFEP(this, "DsOP", QueryOP);
    // Header data is shown in plain edits filled by code, so the source must not put the query
    // into edit mode by itself.
    DsOP->SetAutoEdit(false);

    QueryOPI = new TQuery(&dbvux(), this);
    QueryOPI->setObjectName(QStringLiteral("QueryOPI"));
    // Parameter 0 is the company, used for both the cost and the est join, and parameter 1 is the
    // order. An item needs an est row in this company to appear. The lateral join takes the lowest
    // uvecod of type 'P' and still keeps an item that has none. The loss and the produced quantity
    // are each read twice: the "anterior" copies keep the stored values while the user types, and
    // qtde starts at 0 for the new entry.
    QueryOPI->SQL().SetText(
        QStringLiteral("select i.opiopcod, i.opiprocod, i.opiqtde, coalesce(i.opiqtdeate, 0) as "
                       "opiqtdeate, coalesce(i.opiqtdeperda, 0) as opiqtdeperda, "
                       "i.opiproacabqtde, p.prodes, u.uvedes, u.uveun, u.uvecod, u.uvemult, "
                       "p.proref, coalesce(i.opiqtdeperda, 0) as opiqtdeperdaanterior, "
                       "coalesce(i.opiqtdeate, 0) as opiqtdeateanterior, cast(0.0000 as double "
                       "precision) as qtde, coalesce(e.estusacontrolelote, 'N') as "
                       "usacontrolelote, ") +
        SqlCustoItemEntradaProducao(QStringLiteral(":0")) +
        QStringLiteral(" as custo from opi i join pro p on p.procod = i.opiprocod join est e on "
                       "e.estprocod = i.opiprocod and e.estempparcod = :0 left join lateral "
                       "(select uvecod, uvedes, uveun, uvemult from uve where uveprocod = "
                       "i.opiprocod and uvetipo = 'P' order by uvecod limit 1) u on true where "
                       "i.opiopcod = :1 order by i.opiprocod"));
    // One row per selected column. An empty label means no display label is set, and digitado
    // marks the two fields the user may type, the loss and this entry's quantity.
    const struct
    {
        const char *campo;
        TFieldType tipo;
        const char *rotulo;
        bool digitado;
    } camposOPI[] = {
        {"opiopcod", ftInteger, "", false},
        {"opiprocod", ftInteger, "Codigo", false},
        {"opiqtde", ftFloat, "Qtde. Solicitada", false},
        {"opiqtdeate", ftFloat, "Qtde Já Prod.", false},
        {"opiqtdeperda", ftFloat, "Qtde. Perda", true},
        {"opiproacabqtde", ftFloat, "", false},
        {"prodes", ftString, "Produto", false},
        {"uvedes", ftString, "Embalagem", false},
        {"uveun", ftString, "", false},
        {"uvecod", ftInteger, "", false},
        {"uvemult", ftFloat, "", false},
        {"proref", ftString, "Referência", false},
        {"opiqtdeperdaanterior", ftFloat, "", false},
        {"opiqtdeateanterior", ftFloat, "", false},
        {"qtde", ftFloat, "Qtde", true},
        {"usacontrolelote", ftString, "", false},
        {"custo", ftFloat, "Custo Cont.", false},
    };
    for (const auto &c : camposOPI) {
        TField &f =
            QueryOPI->AddField(QString::fromLatin1(c.campo), c.tipo, c.tipo == ftString ? 254 : 0);
        if (*c.rotulo)
            f.SetDisplayLabel(QString::fromUtf8(c.rotulo));
        // The field-level lock holds whatever the grid columns allow; AtualizaTela adds the lock
        // that depends on the mode.
        f.SetReadOnly(!c.digitado);
    }
    QueryOPI->FieldByName(QStringLiteral("custo"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    // The two calculated fields are not in the select; QueryOPICalcFields fills them from the
    // quantities of the row.
    QueryOPI->AddCalcField(QStringLiteral("qtdeRestante"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde. Restante"));
    QueryOPI->AddCalcField(QStringLiteral("QtdeCompleta"), ftString, 1);
    // Posting a row must not touch opi. The typed values wait in memory, so giving up an entry is
    // just a matter of dropping them.
    QueryOPI->SetCachedUpdates(true);
    DsOPI = FonteNFEP(this, "DsOPI", QueryOPI);
    QueryOPI->OnCalcFields = {this, &TFormNFEP::QueryOPICalcFields};
    QueryOPI->AfterScroll = {this, &TFormNFEP::QueryOPIAfterScroll};
    // The items come from the order, so the grid may not add or remove any. EAbort stops the
    // attempt without a message.
    QueryOPI->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryOPI->BeforeDelete = [](TDataSet &) { throw EAbort(); };

    QOPILote = new TQuery(&dbvux(), this);
    QOPILote->setObjectName(QStringLiteral("QOPILote"));
    // As with the items, opiloteqtde is read again as qtdeanterior and qtde starts at 0. A lot
    // stored with 30 loads as opiloteqtde 30, qtdeanterior 30 and qtde 0. The lots of the whole
    // order are loaded at once and FiltraLotes narrows them to the current item.
    QOPILote->SQL().SetText(QStringLiteral(
        "select l.opiloteopempparcod, l.opiloteopcod, l.opiloteprocod, l.opiloteuvecod, "
        "l.opiloteuvedes, l.opiloteuveun, l.opiloteuvemult, l.opilotelotecod, l.opiloteqtde, "
        "l.opilotecadusuparcod, l.opilotecadhorario, l.opilotealtusuparcod, l.opilotealthorario, "
        "l.opiloteqtde as qtdeanterior, cast(0.0000 as double precision) as qtde, lt.lotedes, "
        "lt.lotepartida from opilote l left join lote lt on lt.lotecod = l.opilotelotecod where "
        "l.opiloteopcod = :0 order by l.opiloteprocod, l.opilotelotecod"));
    for (const char *c : {"opiloteopempparcod", "opiloteopcod", "opiloteprocod", "opiloteuvecod"})
        QOPILote->AddField(QString::fromLatin1(c), ftInteger);
    QOPILote->AddField(QStringLiteral("opiloteuvedes"), ftString, 60);
    QOPILote->AddField(QStringLiteral("opiloteuveun"), ftString, 10);
    QOPILote->AddField(QStringLiteral("opiloteuvemult"), ftFloat);
    QOPILote->AddField(QStringLiteral("opilotelotecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QOPILote->AddField(QStringLiteral("opiloteqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde. já Prod."));
    QOPILote->AddField(QStringLiteral("opilotecadusuparcod"), ftInteger);
    QOPILote->AddField(QStringLiteral("opilotecadhorario"), ftDateTime);
    QOPILote->AddField(QStringLiteral("opilotealtusuparcod"), ftInteger);
    QOPILote->AddField(QStringLiteral("opilotealthorario"), ftDateTime);
    QOPILote->AddField(QStringLiteral("qtdeanterior"), ftFloat);
    QOPILote->AddField(QStringLiteral("qtde"), ftFloat).SetDisplayLabel(QStringLiteral("Qtde."));
    QOPILote->AddField(QStringLiteral("lotedes"), ftString, 200)
        .SetDisplayLabel(QStringLiteral("Lote"));
    QOPILote->AddField(QStringLiteral("lotepartida"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Partida"));
    // Lots added, changed or removed during an entry stay in memory too, and AbreOrdem can discard
    // them.
    QOPILote->SetCachedUpdates(true);
    DSOPILote = FonteNFEP(this, "DSOPILote", QOPILote);
    DSOPILote->SetAutoEdit(false);

    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Nova entrada de produção"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Gravar a entrada"), 2);
    tbExcluir = AdicionaBotao(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("Excluir"),
                              QStringLiteral("Estornar a entrada de produção"), 3);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir a entrada"), 8);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Buscar ordens produzidas"), 4);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Sair"), 10);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Banner);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    auto *topo = new QHBoxLayout;
    GroupBoxOP = new TGroupBox(QStringLiteral("Ordem de Produção"), Cliente());
    GroupBoxOP->SetName(QStringLiteral("GroupBoxOP"));
    auto *g = new QGridLayout(GroupBoxOP);
    EditCodigo = CaixaNFEP(GroupBoxOP, g, 0, QStringLiteral("EditCodigo"), QStringLiteral("Código"),
                           80, true);
    EditDtLanc = CaixaNFEP(GroupBoxOP, g, 1, QStringLiteral("EditDtLanc"),
                           QStringLiteral("Dt. Lanc."), 140, true);
    EditFunCod = CaixaNFEP(GroupBoxOP, g, 2, QStringLiteral("EditFunCod"),
                           QStringLiteral("Funcionário"), 70, true);
    EditFunDes = CaixaNFEP(GroupBoxOP, g, 3, QStringLiteral("EditFunDes"), QString(), 0, true);
    g->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxOP, 3);
    auto *obs = new TGroupBox(QStringLiteral("Observação"), Cliente());
    obs->SetName(QStringLiteral("GroupBoxObs"));
    Mobs = new TMemo(obs);
    Mobs->SetName(QStringLiteral("Mobs"));
    Mobs->setMaximumHeight(60);
    (new QVBoxLayout(obs))->addWidget(Mobs);
    topo->addWidget(obs, 2);
    v->addLayout(topo);

    GroupBoxProdutos = new TGroupBox(QStringLiteral("Produtos"), Cliente());
    GroupBoxProdutos->SetName(QStringLiteral("GroupBoxProdutos"));
    DBGridOPI = new TDBGrid(GroupBoxProdutos);
    DBGridOPI->SetName(QStringLiteral("DBGridOPI"));
    DBGridOPI->SetDataSource(DsOPI);
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"opiprocod", 55},
                                                             {"prodes", 220},
                                                             {"uvedes", 80},
                                                             {"proref", 80},
                                                             {"custo", 75},
                                                             {"opiqtde", 105},
                                                             {"opiqtdeate", 90},
                                                             {"qtdeRestante", 95},
                                                             {"qtde", 70},
                                                             {"opiqtdeperda", 80}})
        AdicionaColuna(DBGridOPI, campo)->SetWidth(largura);
    (new QVBoxLayout(GroupBoxProdutos))->addWidget(DBGridOPI);
    v->addWidget(GroupBoxProdutos, 3);

    GroupBoxLotes = new TGroupBox(QStringLiteral("Lotes"), Cliente());
    GroupBoxLotes->SetName(QStringLiteral("GroupBoxLotes"));
    auto *vl = new QVBoxLayout(GroupBoxLotes);
    auto *painel = new QHBoxLayout;
    painel->addWidget(new TLabel(QStringLiteral("Lote"), GroupBoxLotes));
    EditLote = EditEstoque(GroupBoxLotes, QStringLiteral("EditLote"), 80, false);
    painel->addWidget(EditLote);
    bbLote = BotaoEstoque(GroupBoxLotes, QStringLiteral("bbLote"));
    painel->addWidget(bbLote);
    bbNovoLote = BotaoEstoque(GroupBoxLotes, QStringLiteral("bbNovoLote"), QStringLiteral("+"));
    painel->addWidget(bbNovoLote);
    EditLoteDes = EditEstoque(GroupBoxLotes, QStringLiteral("EditLoteDes"), 0, true);
    painel->addWidget(EditLoteDes, 1);
    painel->addWidget(new TLabel(QStringLiteral("Qtde."), GroupBoxLotes));
    EditQtdeLote = EditEstoque(GroupBoxLotes, QStringLiteral("EditQtdeLote"), 90, false);
    painel->addWidget(EditQtdeLote);
    vl->addLayout(painel);
    DBGridLote = new TDBGrid(GroupBoxLotes);
    DBGridLote->SetName(QStringLiteral("DBGridLote"));
    DBGridLote->SetDataSource(DSOPILote);
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"opilotelotecod", 70},
                                                             {"lotedes", 360},
                                                             {"lotepartida", 100},
                                                             {"opiloteqtde", 100},
                                                             {"qtde", 90}})
        AdicionaColuna(DBGridLote, campo)->SetWidth(largura);
    // Lots change through the panel above the grid, where LancaLote keeps the current quantity and
    // the total in step.
    DBGridLote->SetReadOnly(true);
    vl->addWidget(DBGridLote, 1);
    v->addWidget(GroupBoxLotes, 2);

    EditLote->OnExit = {this, &TFormNFEP::EditLoteExit};
    // The SQL is built inside the callback rather than here, because it depends on the product of
    // the item selected at that time.
    LookupLote = TCriadorLookup::Create(
        EditLote, {EditLoteDes}, bbLote,
        [this](QObject *, int tipo, QString &sql) { sql = SQLLookupLote(tipo); });
    tbNovo->OnClick = {this, &TFormNFEP::tbNovoClick};
    tbGravar->OnClick = {this, &TFormNFEP::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormNFEP::tbExcluirClick};
    tbImprimir->OnClick = {this, &TFormNFEP::tbImprimirClick};
    tbBuscar->OnClick = {this, &TFormNFEP::tbBuscarClick};
    tbSair->OnClick = [this](QObject *) { Close(); };
    bbNovoLote->OnClick = {this, &TFormNFEP::bbNovoLoteClick};
    // Return launches the lot, and clearing the key keeps it from being handled again. Other keys
    // go through the numeric filter.
    EditQtdeLote->OnKeyPress = [this](QObject *, QChar &key) {
        if (key.unicode() == VK_RETURN) {
            key = QChar();
            LancaLote();
            return;
        }
        FiltraTeclaNumerica(key);
    };
    DBGridOPI->OnColExit = {this, &TFormNFEP::DBGridOPIColExit};
    // The space bar opens the calculator on the current item. The key is cleared even when
    // AbreCalculadora declines, so no space reaches the cell.
    DBGridOPI->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            AbreCalculadora();
        }
    };
    // Items whose planned quantity is fully accounted for are drawn in green, since 0x8000 sets
    // only the green byte of the colour; the others are black. The active and empty tests come
    // first because painting can happen with no item loaded.
    DBGridOPI->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            const bool completa =
                QueryOPI->Active() && !QueryOPI->IsEmpty() &&
                QueryOPI->FieldByName(QStringLiteral("QtdeCompleta")).AsString() ==
                    QLatin1String("S");
            DesenhaCelulaGrid(DBGridOPI, completa ? TColor(0x8000) : clBlack, rect, this, estado,
                              coluna);
        }};
    // These are attached last because the handler writes to widgets created above. AfterOpen is
    // covered as well so that the screen does not depend on a scroll taking place when the query
    // opens.
    QueryOP->AfterScroll = {this, &TFormNFEP::QueryOPAfterScroll};
    QueryOP->AfterOpen = {this, &TFormNFEP::QueryOPAfterScroll};
    // Order 0 stands for no order, so the form starts blank and outside entry mode.
    AbreOrdem(0, false);
}

TFormNFEP::~TFormNFEP() = default;

// Answers 0 when the query is closed or empty, and the rest of the form reads 0 as "no order
// loaded".
int TFormNFEP::Codigo() const
{
    return QueryOP->Active() && !QueryOP->IsEmpty()
               ? QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger()
               : 0;
}

void TFormNFEP::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    AtualizaTela();
}

QString TFormNFEP::SQLLookupLote(int tipo) const
{
    // The lotes of the current item's product (its code written as a number).
    const int produto = QueryOPI->Active() && !QueryOPI->IsEmpty()
                            ? QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger()
                            : 0;
    // Type 1 fetches the description for a typed code; the other types list lots by description.
    // Both are limited to the current product, so the code of another product's lot finds nothing.
    // Without an item the product is 0.
    if (tipo == 1)
        return QStringLiteral("select lotedes from lote where lotecod = cast(:0 as integer) and "
                              "loteprocod = ") +
               QString::number(produto);
    return QStringLiteral("select lotecod as \"Código\", lotedes as \"Descrição\", lotepartida "
                          "as \"Partida\", lotedtfab as \"Fabricacao\", lotedtvenc as "
                          "\"Vencimento\" from lote where loteprocod = ") +
           QString::number(produto) + QStringLiteral(" and lotedes like :0 order by lotedes");
}

// Single entry point for changing the order or the mode. It discards whatever was typed, so
// callers must have saved or confirmed before calling it.
void TFormNFEP::AbreOrdem(int opcod, bool entrada)
{
    // Set before Open, because opening runs QueryOPAfterScroll and AtualizaTela, which read the
    // flag. Entry mode needs an order, so a code of 0 always leads to viewing.
    entrada_ = entrada && opcod > 0;
    // Cancel drops the row being edited and CancelUpdates drops those already posted to the cache;
    // both are needed to forget an entry in full.
    for (TQuery *q : {QueryOPI, QOPILote}) {
        q->Cancel();
        q->CancelUpdates();
    }
    QueryOP->Close();
    QueryOP->Params()[0].SetAsInteger(opcod);
    QueryOP->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QueryOP->Open();
}

// Fills the header from the order just loaded and then reopens the two detail queries. It also
// runs with no order, when the header is blanked and the details are opened for code 0.
void TFormNFEP::QueryOPAfterScroll(TDataSet &d)
{
    const int opcod = Codigo();
    const int usuario = d.FieldByName(QStringLiteral("opcadusuparcod")).AsInteger();
    EditCodigo->SetText(opcod > 0 ? QString::number(opcod) : QString());
    EditDtLanc->SetText(opcod > 0 ? d.FieldByName(QStringLiteral("opcadhorario")).DisplayText()
                                  : QString());
    EditFunCod->SetText(usuario > 0 ? QString::number(usuario) : QString());
    EditFunDes->SetText(
        usuario > 0
            ? RetornaValorSQL(QStringLiteral("select pardes from par where parcod =:0"), usuario)
                  .AsString()
            : QString());
    // The text as loaded is kept so that tbGravarClick can tell whether the user changed it.
    observacaoCarregada_ =
        opcod > 0 ? RetornaValorSQL(QStringLiteral("select opobsentrada from op where opcod = :0 "),
                                    opcod)
                        .AsString()
                  : QString();
    Mobs->SetText(observacaoCarregada_);
    // Lots are opened before items because opening the items can run FiltraLotes, which needs this
    // query active to set its filter. The old filter belongs to an item of the previous order and
    // is switched off first.
    QOPILote->Close();
    QOPILote->SetFiltered(false);
    QOPILote->Params()[0].SetAsInteger(opcod);
    QOPILote->Open();
    QueryOPI->Close();
    QueryOPI->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryOPI->Params()[1].SetAsInteger(opcod);
    QueryOPI->Open();
    // Called directly so that an order without items also gets its lot panel hidden and its filter
    // reset, even if no scroll event comes.
    QueryOPIAfterScroll(*QueryOPI);
    AtualizaTela();
}

// The remainder takes off what was produced before and the loss, but not the quantity being typed.
// With 100 planned, 40 produced and a loss of 5, it shows 55. Typing 55 leaves it at 55 but sets
// QtdeCompleta to S, since 40 + 55 + 5 = 100. Typing a larger loss lowers the remainder at once.
void TFormNFEP::QueryOPICalcFields(TDataSet &d)
{
    const double planejada = d.FieldByName(QStringLiteral("opiqtde")).AsFloat();
    const double ate = d.FieldByName(QStringLiteral("opiqtdeate")).AsFloat();
    const double perda = d.FieldByName(QStringLiteral("opiqtdeperda")).AsFloat();
    const double qtde = d.FieldByName(QStringLiteral("qtde")).AsFloat();
    d.FieldByName(QStringLiteral("qtdeRestante")).SetAsFloat(planejada - ate - perda);
    d.FieldByName(QStringLiteral("QtdeCompleta"))
        .SetAsString(planejada == ate + qtde + perda ? QStringLiteral("S") : QStringLiteral("N"));
}

// Whether a row may be edited depends on its own quantities, so moving to another item refreshes
// the controls as well as the lots.
void TFormNFEP::QueryOPIAfterScroll(TDataSet &)
{
    FiltraLotes();
    AtualizaTela();
}

// Makes the lot panel follow the current item. Searches made with Locate on QOPILote rely on this
// filter to find lots of this item and not of another one.
void TFormNFEP::FiltraLotes()
{
    const bool linha = QueryOPI->Active() && !QueryOPI->IsEmpty();
    const bool lote =
        linha &&
        QueryOPI->FieldByName(QStringLiteral("usacontrolelote")).AsString() == QLatin1String("S");
    // The panel is shown only for products whose usacontrolelote is S; for the others
    // ConfereEntrada asks for no lots either.
    GroupBoxLotes->SetVisible(lote);
    if (!QOPILote->Active())
        return;
    // Product and packaging together identify the item's lots. LancaLote copies both into a new
    // row, otherwise the row would vanish from the grid once posted.
    QOPILote->SetFilter(
        QStringLiteral("opiloteprocod = %1 and opiloteuvecod = %2")
            .arg(linha ? QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger() : 0)
            .arg(linha ? QueryOPI->FieldByName(QStringLiteral("uvecod")).AsInteger() : 0));
    QOPILote->SetFiltered(true);
}

// Derives the enabled state of the controls from entrada_, the loaded order and the current item.
// It must run after a change in any of them. During an entry the toolbar offers Gravar and holds
// back new, search, reversal and printing.
void TFormNFEP::AtualizaTela()
{
    const bool temOrdem = Codigo() > 0;
    tbNovo->SetEnabled(!entrada_);
    tbBuscar->SetEnabled(!entrada_);
    tbExcluir->SetEnabled(!entrada_ && temOrdem);
    tbImprimir->SetEnabled(!entrada_ && temOrdem);
    tbGravar->SetEnabled(entrada_);
    GroupBoxProdutos->SetEnabled(entrada_);
    Mobs->SetReadOnly(!entrada_);
    for (QWidget *w : std::initializer_list<QWidget *>{EditLote, bbLote, bbNovoLote, EditQtdeLote})
        w->setEnabled(entrada_);
    // Only the batches produced now and the loss are typed, in entry mode, on a row that still
    // has batches to produce.
    bool linhaAberta = false;
    // Uses the stored "anterior" values, not the typed ones, so a row does not lock while it is
    // being filled. With 100 planned, 40 produced and 5 lost before, 55 remain and the row stays
    // open even after 55 is typed. With 90 produced and 10 lost before, nothing remains and the
    // loss is locked too.
    if (QueryOPI->Active() && !QueryOPI->IsEmpty())
        linhaAberta = QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat() -
                          QueryOPI->FieldByName(QStringLiteral("opiqtdeateanterior")).AsFloat() -
                          QueryOPI->FieldByName(QStringLiteral("opiqtdeperdaanterior")).AsFloat() !=
                      0;
    // This lock follows the current row, while the column settings below follow the mode alone.
    DBGridOPI->SetReadOnly(!entrada_ || !linhaAberta);
    for (int i = 0; i < DBGridOPI->Columns().Count(); ++i) {
        TColumn *c = DBGridOPI->Columns()[i];
        const QString campo = c->FieldName();
        if (campo == QLatin1String("qtde") || campo == QLatin1String("opiqtdeperda")) {
            c->SetReadOnly(!entrada_);
            // White marks the cells that accept typing in this mode.
            c->SetColor(entrada_ ? clWhite : clInfoBk);
        } else
            c->SetReadOnly(true);
    }
}

void TFormNFEP::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Escape leaves an entry first, after confirmation, and closes the form only when viewing.
    // Clearing the key and returning keeps the base form from acting on it as well.
    if (key == VK_ESCAPE) {
        key = 0;
        if (entrada_)
            Desiste();
        else
            Close();
        return;
    }
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormNFEP::FormKeyPress(QObject *sender, QChar &key)
{
    // In these three controls Return has its own use: launching the lot, breaking a line in the
    // memo, or working in the grid. The base form's handling of the key is skipped for them.
    if (key.unicode() == VK_RETURN && (ActiveControl() == EditQtdeLote || ActiveControl() == Mobs ||
                                       ActiveControl() == DBGridOPI))
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Returns false when the user decides to go on, with everything typed left as it was. Otherwise it
// drops the entry and blanks the screen.
bool TFormNFEP::Desiste()
{
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    LimpaPainelLote();
    AbreOrdem(0, false);
    return true;
}

void TFormNFEP::tbNovoClick(QObject *)
{
    // The search works on DsOP, so the chosen order is read back through Codigo(). A cancelled
    // search changes neither the order nor the mode.
    if (!PesquisaRegistro(
            SQLPesquisaOrdensNFEP(QStringLiteral("'AA','SP'"), QStringLiteral("usuario")), DsOP,
            nullptr, false))
        return;
    // The argument is evaluated before AbreOrdem closes QueryOP, so the code is still there to be
    // read. Reopening the order is what switches on entry mode.
    AbreOrdem(Codigo(), true);
    if (DBGridOPI->CanFocus())
        DBGridOPI->SetFocus();
}

void TFormNFEP::tbBuscarClick(QObject *)
{
    // Looks for orders in status PD, the one tbExcluirClick requires for a reversal, and opens the
    // chosen one for viewing.
    if (!PesquisaRegistro(SQLPesquisaOrdensNFEP(QStringLiteral("'PD'"), QStringLiteral("Usuário")),
                          DsOP, nullptr, false))
        return;
    AbreOrdem(Codigo(), false);
}

// Builds one entry per item of the order. Qtde is what this entry adds, while Perda is the
// accumulated loss, including what was stored before. The walk moves the cursor of QueryOPI and
// ends on its first row.
std::vector<TItemEntradaProducao> TFormNFEP::ItensEntrada()
{
    // A cell still being edited is posted first, so the last value typed is counted. This can
    // raise an exception, which tbGravarClick catches.
    QueryOPI->CheckBrowseMode();
    QOPILote->CheckBrowseMode();
    std::vector<TItemEntradaProducao> itens;
    QOPILote->SetFiltered(false);
    for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
        TItemEntradaProducao i;
        i.Produto = QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
        i.Qtde = QueryOPI->FieldByName(QStringLiteral("qtde")).AsFloat();
        i.Perda = QueryOPI->FieldByName(QStringLiteral("opiqtdeperda")).AsFloat();
        // Scrolling the items can switch the lot filter on again, so the product is tested here
        // whatever the filter's state. A lot stored earlier but not used now has qtde 0 and is
        // left out.
        for (QOPILote->First(); !QOPILote->Eof(); QOPILote->Next())
            if (QOPILote->FieldByName(QStringLiteral("opiloteprocod")).AsInteger() == i.Produto &&
                QOPILote->FieldByName(QStringLiteral("qtde")).AsFloat() > 0)
                i.Lotes.push_back(
                    {QOPILote->FieldByName(QStringLiteral("opilotelotecod")).AsInteger(),
                     QOPILote->FieldByName(QStringLiteral("qtde")).AsFloat()});
        // Items with quantity 0 go in as well, since their loss may have changed on its own.
        itens.push_back(i);
    }
    QueryOPI->First();
    // Puts the filter back on the row where the cursor now stands.
    FiltraLotes();
    return itens;
}

// Throws on the first rule broken and returns normally if all hold. The checks run in three passes
// over all items: quantities, then lots, then losses. A bad quantity in the last item is therefore
// reported before a lot mismatch in the first.
void TFormNFEP::ConfereEntrada()
{
    const std::vector<TItemEntradaProducao> itens = ItensEntrada();
    // The gathered items carry no description or limits, so each check moves the query to the
    // product's row to read them. The cursor is left wherever the last check stopped.
    const auto linha = [this](int produto) {
        QueryOPI->Locate(QStringLiteral("opiprocod"), produto);
        return QueryOPI;
    };
    for (const TItemEntradaProducao &i : itens) {
        TQuery *q = linha(i.Produto);
        const QString descricao = q->FieldByName(QStringLiteral("prodes")).AsString() +
                                  QStringLiteral(" - ") +
                                  q->FieldByName(QStringLiteral("uvedes")).AsString();
        if (i.Qtde < 0)
            throw Exception(MensagemQtdeNegativa(descricao));
        // The remainder already discounts the loss as typed. With 100 planned, 40 produced and the
        // loss raised to 10, it is 50, so 51 is refused. The tiny margin absorbs binary rounding
        // of decimal quantities.
        if (i.Qtde > q->FieldByName(QStringLiteral("qtdeRestante")).AsFloat() + 1e-9)
            throw Exception(MensagemQtdeAcimaRestante(descricao));
    }
    for (const TItemEntradaProducao &i : itens) {
        TQuery *q = linha(i.Produto);
        // Products without lot control have no lots to add up.
        if (q->FieldByName(QStringLiteral("usacontrolelote")).AsString() != QLatin1String("S"))
            continue;
        double lotes = 0;
        for (const TLoteEntradaProducao &l : i.Lotes)
            lotes += l.Qtde;
        // The lots must account for the whole quantity: 30 and 25 match a quantity of 55, while 30
        // alone does not. An item with quantity 0 and no lots passes, because both sides are 0.
        if (std::abs(lotes - i.Qtde) > 1e-9)
            throw Exception(MensagemLotesDiferentes(
                q->FieldByName(QStringLiteral("prodes")).AsString(), i.Qtde, lotes));
    }
    for (const TItemEntradaProducao &i : itens) {
        TQuery *q = linha(i.Produto);
        // The loss is a running total and cannot shrink. If 5 was stored, typing 8 is accepted and
        // typing 4 is refused.
        const double anterior = q->FieldByName(QStringLiteral("opiqtdeperdaanterior")).AsFloat();
        if (anterior > i.Perda + 1e-9)
            throw Exception(MensagemPerdaDiminuida(
                q->FieldByName(QStringLiteral("prodes")).AsString(), anterior, i.Perda));
    }
}

// Checks, confirms, writes and reloads, in that order, so the question appears only for an entry
// that passes the rules. Until the write succeeds the screen stays in entry mode with the typed
// values.
void TFormNFEP::tbGravarClick(QObject *)
{
    if (!entrada_)
        return;
    std::vector<TItemEntradaProducao> itens;
    try {
        ConfereEntrada();
        // Gathered again after the check, which also returns the cursor from the last item checked
        // to the first.
        itens = ItensEntrada();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    const int opcod = Codigo();
    // Held in a local variable because the call below receives its address, and the pointer must
    // stay valid while the write runs.
    const QString observacao = Mobs->Text();
    try {
        // A null pointer tells that the observation was not changed. On failure the function
        // returns before any reload, so the user can correct the entry and try again.
        GravaEntradaProducao(opcod, itens,
                             observacao != observacaoCarregada_ ? &observacao : nullptr);
    } catch (const std::exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    LimpaPainelLote();
    // Reopening the same order drops the cached rows, shows the quantities as stored and leaves
    // entry mode.
    AbreOrdem(opcod, false);
    MostraMensagem(QStringLiteral("Entrada de produção gravada com sucesso!"), MENS_INFORMACAO);
}

void TFormNFEP::tbExcluirClick(QObject *)
{
    const int opcod = Codigo();
    if (entrada_ || opcod <= 0)
        return;
    // The status is read from the database again, not from the loaded row, since the order may
    // have been reversed elsewhere while it was on screen. Only status PD goes on to the question.
    if (RetornaValorSQL(QStringLiteral("select opsta from op where opcod =:0 and opempparcod =:1 "),
                        VarArrayOf({opcod, Sessao.CodigoEmpresa}))
            .AsString() != QLatin1String("PD")) {
        MostraMensagem(QStringLiteral("Ordem de Produção já estornada"), MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente Estornar essa entrada de produção?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        EstornaEntradaProducao(opcod);
    } catch (const std::exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    MostraMensagem(QStringLiteral("Ordem de Produção estornada com sucesso."), MENS_INFORMACAO);
    // Reloads the order so that the screen shows its state after the reversal.
    AbreOrdem(opcod, false);
}

void TFormNFEP::tbImprimirClick(QObject *)
{
    const int opcod = Codigo();
    // The report needs an order code, so nothing is opened without one.
    if (opcod <= 0)
        return;
    AbreGerenciadorImpressao(QStringLiteral("ENTRADA_PRODUCAO"),
                             MontaParametroURL(QStringLiteral("P_OPCOD"), QString::number(opcod)));
}

void TFormNFEP::LimpaPainelLote()
{
    EditLote->Clear();
    EditLoteDes->Clear();
    EditQtdeLote->Clear();
}

// Runs when the lot field is left. An unknown code stops here, a lot not yet in the item's list
// simply goes on to the quantity, and a listed one makes the user choose between changing and
// removing it.
void TFormNFEP::EditLoteExit(QObject *)
{
    if (!entrada_ || EditLote->Text().trimmed().isEmpty())
        return;
    // An empty description means the code has not been resolved yet, so the lookup runs now; if it
    // yields nothing, the handler stops.
    if (EditLoteDes->Text().isEmpty() && !LookupLote->Executar(EditLote))
        return;
    const int lote = EditLote->Text().trimmed().toInt();
    // The filter is on the current item, so the search answers whether this item already has the
    // lot.
    if (lote <= 0 || !QOPILote->Locate(QStringLiteral("opilotelotecod"), lote))
        return;
    const QString resposta = PerguntaRegistroExistente();
    // Brings this entry's quantity back for editing. LancaLote will find the same row and replace
    // its value.
    if (resposta == QLatin1String("mrAlterar")) {
        EditLote->SetText(QString::number(lote));
        EditQtdeLote->SetText(FloatToStr(QOPILote->FieldByName(QStringLiteral("qtde")).AsFloat()));
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // A lote stored by an earlier entry keeps its row; only this entry's quantity goes.
        if (QOPILote->FieldByName(QStringLiteral("qtdeanterior")).AsFloat() > 0) {
            // With 30 stored before and 10 typed now, the row shows a total of 40; after this qtde
            // is 0 and the total is back to 30. ItensEntrada then leaves the lot out.
            QOPILote->Edit();
            QOPILote->FieldByName(QStringLiteral("qtde")).SetAsFloat(0);
            QOPILote->FieldByName(QStringLiteral("opiloteqtde"))
                .SetAsFloat(QOPILote->FieldByName(QStringLiteral("qtdeanterior")).AsFloat());
            QOPILote->Post();
        } else
            QOPILote->Delete();
    }
    // Reached after a removal and also when the question is dismissed, so the lot code does not
    // linger in the panel.
    LimpaPainelLote();
}

// Puts the panel's lot and quantity into the current item's list. A lot already listed has its
// quantity replaced, not increased; a new one gets its own row. Nothing reaches the database here.
void TFormNFEP::LancaLote()
{
    if (!entrada_ || !QueryOPI->Active() || QueryOPI->IsEmpty())
        return;
    if (EditLote->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Lote."), MENS_ADVERTENCIA);
        EditLote->SetFocus();
        return;
    }
    if (EditQtdeLote->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a Quantidade."), MENS_ADVERTENCIA);
        EditQtdeLote->SetFocus();
        return;
    }
    const int lote = EditLote->Text().trimmed().toInt();
    // Return in the quantity field can arrive with the lot still unresolved, so the description is
    // checked again before the row is built.
    if (EditLoteDes->Text().isEmpty() && !LookupLote->Executar(EditLote))
        return;
    const double qtde = ExtraiValor(EditQtdeLote->Text());
    TQuery *i = QueryOPI;
    if (QOPILote->Locate(QStringLiteral("opilotelotecod"), lote))
        QOPILote->Edit();
    else {
        // The new row copies order, product and packaging from the current item; product and
        // packaging are what FiltraLotes compares.
        QOPILote->Append();
        QOPILote->FieldByName(QStringLiteral("opilotecadusuparcod"))
            .SetAsInteger(Sessao.CodigoUsuario);
        QOPILote->FieldByName(QStringLiteral("opilotecadhorario"))
            .SetAsDateTime(DataHoraServidor());
        QOPILote->FieldByName(QStringLiteral("opiloteopempparcod"))
            .SetAsInteger(Sessao.CodigoEmpresa);
        QOPILote->FieldByName(QStringLiteral("opiloteopcod")).SetAsInteger(Codigo());
        QOPILote->FieldByName(QStringLiteral("opiloteprocod"))
            .SetAsInteger(i->FieldByName(QStringLiteral("opiprocod")).AsInteger());
        QOPILote->FieldByName(QStringLiteral("opiloteuvecod"))
            .SetAsInteger(i->FieldByName(QStringLiteral("uvecod")).AsInteger());
        QOPILote->FieldByName(QStringLiteral("opiloteuvedes"))
            .SetAsString(i->FieldByName(QStringLiteral("uvedes")).AsString());
        QOPILote->FieldByName(QStringLiteral("opiloteuveun"))
            .SetAsString(i->FieldByName(QStringLiteral("uveun")).AsString());
        QOPILote->FieldByName(QStringLiteral("opiloteuvemult"))
            .SetAsFloat(i->FieldByName(QStringLiteral("uvemult")).AsFloat());
        QOPILote->FieldByName(QStringLiteral("opilotelotecod")).SetAsInteger(lote);
        // Zero marks a lot first used in this entry. EditLoteExit relies on it to delete the row
        // instead of restoring an earlier quantity.
        QOPILote->FieldByName(QStringLiteral("qtdeanterior")).SetAsFloat(0);
        // The description and lotepartida come from a join when the query is opened, so a row
        // added in memory has to be given them for the grid.
        QOPILote->FieldByName(QStringLiteral("lotedes")).SetAsString(EditLoteDes->Text());
        QOPILote->FieldByName(QStringLiteral("lotepartida"))
            .SetAsString(RetornaValorSQL(QStringLiteral("select lotepartida from lote where "
                                                        "lotecod = :0"),
                                         lote)
                             .AsString());
    }
    // The total is always rebuilt from the stored part. With 30 stored, typing 10 gives 40, and
    // correcting it to 15 gives 45 rather than 55.
    QOPILote->FieldByName(QStringLiteral("qtde")).SetAsFloat(qtde);
    QOPILote->FieldByName(QStringLiteral("opiloteqtde"))
        .SetAsFloat(QOPILote->FieldByName(QStringLiteral("qtdeanterior")).AsFloat() + qtde);
    QOPILote->Post();
    LimpaPainelLote();
    // Returns to the lot field so that several lots can be typed in a row.
    if (EditLote->CanFocus())
        EditLote->SetFocus();
}

void TFormNFEP::bbNovoLoteClick(QObject *)
{
    // Empty or non-numeric text converts to 0, which opens the lot form without a given lot.
    const int lote = EditLote->Text().trimmed().toInt();
    if (lote > 0)
        MostraLote(lote);
    else
        MostraFormLote();
}

// Early warning while typing, which does not count the loss; ConfereEntrada does that on saving.
// With 100 planned and 40 produced before, 60 passes and 61 brings up the message.
void TFormNFEP::DBGridOPIColExit(QObject *)
{
    // Only a row being edited is checked. The flag stops the handler from calling itself when it
    // moves the selection back to the quantity.
    if (!entrada_ || QueryOPI->State() != dsEdit || voltandoColuna_)
        return;
    const double planejada = QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat();
    const double produzida = QueryOPI->FieldByName(QStringLiteral("opiqtdeateanterior")).AsFloat() +
                             QueryOPI->FieldByName(QStringLiteral("qtde")).AsFloat();
    if (produzida <= planejada + 1e-9)
        return;
    MostraMensagem(QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que "
                                  "se planejava produzir"),
                   MENS_INFORMACAO);
    // Back to the quantity (moving there leaves the current column again).
    voltandoColuna_ = true;
    DBGridOPI->SetSelectedField(&QueryOPI->FieldByName(QStringLiteral("qtde")));
    voltandoColuna_ = false;
}

// Opens the calculator for the current item and stores its result as this entry's quantity. The
// grid's read-only state is tested too, which keeps out items with nothing left to produce.
void TFormNFEP::AbreCalculadora()
{
    if (!entrada_ || !QueryOPI->Active() || QueryOPI->IsEmpty() || DBGridOPI->ReadOnly())
        return;
    const TField *campo = DBGridOPI->SelectedField();
    // The key also works on the column of the quantity already produced, but the result goes to
    // qtde in both cases.
    if (!campo || (campo->FieldName() != QLatin1String("qtde") &&
                   campo->FieldName() != QLatin1String("opiqtdeate")))
        return;
    double resultado = 0;
    if (!TFormNFEPCalc::Executa(QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger(),
                                QueryOPI->FieldByName(QStringLiteral("uvecod")).AsInteger(),
                                resultado))
        return;
    // The result replaces any quantity typed before, and Post refreshes the row's calculated
    // fields. The row is then no longer in edit, so leaving the column shows no warning; the limit
    // is checked on saving.
    QueryOPI->Edit();
    QueryOPI->FieldByName(QStringLiteral("qtde")).SetAsFloat(resultado);
    QueryOPI->Post();
}

// --- TFormNFEPCalc ---

TFormNFEPCalc::TFormNFEPCalc(int produto, int embalagem, QWidget *parent) : TFormBase(parent)
{
    // Modal dialog that takes a quantity in stock units and shows how many packages of the item it
    // makes. The packaging is read once here, and the result is recalculated as the user types.
    setObjectName(QStringLiteral("FormNFEPCalc"));
    SetCaption(QStringLiteral("Calcular Quantidade Produzida"));
    SetBorderStyle(bsToolWindow);
    SetKeyPreview(true);
    resize(520, 220);

    auto *v = new QVBoxLayout(Cliente());
    // The edits are passed as references to the member pointers, so one call both builds a group
    // and stores its two edits in the form.
    const auto grupo = [this, v](const QString &titulo, const QString &nome, TEdit *&descricao,
                                 TEdit *&qtde, const QString &nomeQtde, const QString &rotuloQtde,
                                 bool somenteLeitura) {
        auto *g = new TGroupBox(titulo, Cliente());
        g->SetName(nome);
        auto *h = new QHBoxLayout(g);
        descricao = EditEstoque(g, nome + QStringLiteral("Des"), 0, true);
        h->addWidget(descricao, 1);
        h->addWidget(new TLabel(rotuloQtde, g));
        qtde = EditEstoque(g, nomeQtde, 100, somenteLeitura);
        h->addWidget(qtde);
        v->addWidget(g);
    };
    grupo(QStringLiteral("Embalagem Produzida"), QStringLiteral("GroupBoxProduzida"),
          EditEmbProduzida, EditQtdeCalculada, QStringLiteral("EditQtdeCalculada"),
          QStringLiteral("Qtde. Calculada"), true);
    grupo(QStringLiteral("Embalagem de Estoque"), QStringLiteral("GroupBoxEstoque"), EditEmbEstoque,
          EditQtdeInformada, QStringLiteral("EditQtdeInformada"), QStringLiteral("Qtde. Informada"),
          false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bbOK = new TBitBtn(QStringLiteral("&OK"), Cliente());
    bbOK->SetName(QStringLiteral("bbOK"));
    bbCancelar = new TBitBtn(QStringLiteral("&Cancelar"), Cliente());
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    botoes->addWidget(bbOK);
    botoes->addWidget(bbCancelar);
    v->addLayout(botoes);

    // The item's packaging by its code (the product view carries no multiplier); a multiplier
    // of 0 counts as 1.
    const Variant emb = RetornaValorSQL(
        QStringLiteral("select p.prodes, u.uvedes, coalesce(u.uvemult, 1), u.uveun from uve u "
                       "join pro p on p.procod = u.uveprocod where u.uvecod = :0 and "
                       "u.uveprocod = :1"),
        VarArrayOf({embalagem, produto}));
    // If the product and packaging pair is not found, the descriptions stay blank and the
    // multiplier keeps its initial value.
    if (emb.IsArray() && !emb[0].AsString().isEmpty()) {
        // The multiplier is used as a divisor, so it must not be 0.
        multiplicador_ = emb[2].AsFloat() != 0 ? emb[2].AsFloat() : 1;
        EditEmbProduzida->SetText(emb[0].AsString() + QStringLiteral(" - ") + emb[1].AsString());
        EditEmbEstoque->SetText(emb[0].AsString() + QStringLiteral(" - ") + emb[3].AsString());
    }
    EditQtdeInformada->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    EditQtdeInformada->OnExit = {this, &TFormNFEPCalc::EditQtdeInformadaExit};
    // Recalculates on each change. The handler writes to the other edit, so it does not trigger
    // itself.
    EditQtdeInformada->OnChange = [this](QObject *) { EditQtdeInformadaExit(EditQtdeInformada); };
    // The result is brought up to date once more before closing, whichever way the button was
    // pressed.
    bbOK->OnClick = [this](QObject *) {
        EditQtdeInformadaExit(EditQtdeInformada);
        SetModalResult(mrOk);
    };
    bbCancelar->OnClick = [this](QObject *) { SetModalResult(mrCancel); };
}

TFormNFEPCalc::~TFormNFEPCalc() = default;

// Reads the number back from the text shown, so the caller gets exactly what the user saw.
double TFormNFEPCalc::Resultado() const
{
    return ExtraiValor(EditQtdeCalculada->Text());
}

// Divides the typed quantity by the units per package. With a multiplier of 12, typing 60 gives 5
// and typing 30 gives 2.5. An empty field clears the result instead of showing 0.
void TFormNFEPCalc::EditQtdeInformadaExit(QObject *)
{
    const QString texto = EditQtdeInformada->Text().trimmed();
    EditQtdeCalculada->SetText(texto.isEmpty() ? QString()
                                               : FloatToStr(ExtraiValor(texto) / multiplicador_));
}

// Returns true only for OK with a result above 0; otherwise resultado is left untouched, so the
// caller can ignore it.
bool TFormNFEPCalc::Executa(int produto, int embalagem, double &resultado)
{
    auto *dialogo = CreateForm<TFormNFEPCalc>(produto, embalagem);
    const bool confirmado = dialogo->ShowModal() == mrOk && dialogo->Resultado() > 0;
    if (confirmado)
        resultado = dialogo->Resultado();
    // The result is copied before this point because the dialog's edits go away with it.
    dialogo->Release();
    return confirmado;
}
