/*
 * Builds the totals strip and the flexible-discount box, works out the figures they show and
 * spreads a general discount over the lines. CalculaTotais fills the strip from stored rows, while
 * RecalcularTotaisPedido sums the line dataset and, during an edit, also writes the order's value
 * columns. Freight and insurance changes go through AtualizarTotalPedido, which ends in
 * MostraTotalPedido. For a discount, the enter handlers remember the old value and the exit
 * handlers compare with it. A change goes to AplicaDescontoGeral, which checks it and calls
 * RatearDescontoGeral inside a transaction.
 */
#include "sales/FormPV.h"
#include "sales/FormPVLinhas.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "sales/DescontoCabecalhoPV.h"
#include "sales/ServicoAutorizacaoDesconto.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>

#include <functional>
#include <tuple>
#include <vector>

// The totals strip of the desk order: the totals from the lines, the general discount (spread
// over the lines by lowering every sale price), freight, insurance and the running weight.

using namespace LinhasPV;

namespace {

const QString DicaDesconto = QStringLiteral(
    "Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal");

// The order's open header request is kept in the order dataset's read-only column descpvcod.
void DefineRequisicaoCabecalho(TDataSet &pv, const Variant &codigo)
{
    TField &f = pv.FieldByName(QStringLiteral("descpvcod"));
    // The read-only flag comes off for this one assignment only, so nothing typed on the screen
    // can change the request code.
    f.SetReadOnly(false);
    f.SetValue(codigo);
    f.SetReadOnly(true);
}

} // namespace

// Needs EditFlexSaldo, EditFlexDisponivel and DBEdit20 to exist already, because the loops below
// attach handlers to them. MontaCaixaFlexivel must therefore run first.
QWidget *TFormPV::MontaFaixaTotais(QWidget *pai)
{
    auto *totais = new QWidget(pai);
    totais->setObjectName(QStringLiteral("PanelTotais"));
    auto *gt = new QGridLayout(totais);
    gt->setContentsMargins(0, 0, 0, 0);
    // These edits show calculated text with no column behind it, so they are read-only and left
    // out of the tab order.
    auto exibicao = [totais](const char *nome) {
        auto *e = new TEdit(totais);
        e->SetName(QString::fromLatin1(nome));
        e->SetReadOnly(true);
        e->SetTabStop(false);
        return e;
    };
    // Binds an edit to a column of the order through DsPV.
    auto campo = [this](QWidget *dono, const char *nome, const char *coluna) {
        auto *e = new TDBEdit(dono);
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(DsPV);
        e->SetDataField(QString::fromLatin1(coluna));
        return e;
    };
    // Made by neither helper: the user types in it, yet no column stores the percentage. It is
    // worked out again from pvvldesc and the table value.
    EditTotalPercDesc = new TEdit(totais);
    EditTotalPercDesc->SetName(QStringLiteral("EditTotalPercDesc"));
    DBEdit17 = campo(totais, "DBEdit17", "pvvldesc");
    EditValorTabela = exibicao("EditValorTabela");
    DBEditVlSeguro = campo(totais, "DBEditVlSeguro", "pvvlseguro");
    EditSubTotal = exibicao("EditSubTotal");
    DBEditIndice = campo(totais, "DBEditIndice", "pvindice");
    EditQtdeItens = exibicao("EditQtdeItens");
    EditVlST = exibicao("EditVlST");
    EditVlIPI = exibicao("EditVlIPI");
    EditVlTotal = exibicao("EditVlTotal");
    DBEditVlFrete = campo(totais, "DBEditVlFrete", "pvvlfrete");
    EditParcelasLancadas = exibicao("EditParcelasLancadas");
    EditParcelasDiferenca = exibicao("EditParcelasDiferenca");
    for (TDBEdit *e : {DBEdit17, DBEditVlSeguro, DBEditVlFrete}) {
        e->SetMaxLength(8);
        e->SetHint(DicaDesconto);
    }
    // Two rows: the discount, table value, insurance and subtotal; then taxes, total, freight
    // and the instalments launched.
    int posicao = 0;
    for (const auto &[texto, edit, largura] :
         std::initializer_list<std::tuple<const char *, QWidget *, int>>{
             {"%Desc", EditTotalPercDesc, 60},
             {"(R$)Desc", DBEdit17, 85},
             {"Vl Tabela", EditValorTabela, 95},
             {"(+)Seguro", DBEditVlSeguro, 85},
             {"Sub-Total.", EditSubTotal, 95},
             {"Índice", DBEditIndice, 60},
             {"Itens", EditQtdeItens, 45},
             {"(+)ST", EditVlST, 85},
             {"(+)IPI", EditVlIPI, 85},
             {"Vl. Total ", EditVlTotal, 95},
             {"(+)Frete", DBEditVlFrete, 85},
             {"Lançado", EditParcelasLancadas, 95},
             {"Diferença", EditParcelasDiferenca, 95}}) {
        edit->setMinimumWidth(largura);
        // Seven label and edit pairs fit in a row, each taking two grid columns. "Vl. Total " is
        // at position 9, so it lands in row 9 / 7 = 1, with its label in column (9 % 7) * 2 = 4
        // and its edit in column 5.
        gt->addWidget(new TLabel(QString::fromUtf8(texto), totais), posicao / 7, (posicao % 7) * 2);
        gt->addWidget(edit, posicao / 7, (posicao % 7) * 2 + 1);
        ++posicao;
    }

    // The box "Flexível" (built with the seller's page) shares the strip's discount handlers.
    for (TEdit *e : {EditTotalPercDesc, EditFlexSaldo, EditFlexDisponivel}) {
        // The exit handler compares the text of EditTotalPercDesc whichever edit was left, so
        // passing through the two read-only boxes applies nothing while that percentage stays the
        // same.
        e->OnEnter = {this, &TFormPV::EditTotalPercDescEnter};
        e->OnExit = {this, &TFormPV::EditTotalPercDescExit};
        e->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    }
    // Both edits are bound to pvvldesc, so one pair of handlers serves them. The exit handler
    // reads DBEdit17 whichever of the two was left.
    for (TDBEdit *e : {DBEdit17, DBEdit20}) {
        e->OnEnter = {this, &TFormPV::DBEdit17Enter};
        e->OnExit = {this, &TFormPV::DBEdit17Exit};
    }
    // The pointer is captured by value because the handler outlives the loop variable. The filter
    // needs the edit's own text to judge the next key.
    for (TDBEdit *e : {DBEdit17, DBEditVlFrete})
        e->OnKeyPress = [e](QObject *, QChar &k) {
            FiltraTeclaDecimal(k, e->Text(), false, false);
        };
    for (TDBEdit *e : {DBEditVlFrete, DBEditIndice})
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
    for (TDBEdit *e : {DBEditVlFrete, DBEditIndice})
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
    DBEditVlSeguro->OnExit = {this, &TFormPV::DBEditVlSeguroExit};
    // Key up, not key press: by then the edit's text holds the typed character, and
    // AtualizarTotalPedido reads the freight from that text.
    for (TDBEdit *e : {DBEditVlFrete, DBEditVlSeguro})
        e->OnKeyUp = {this, &TFormPV::DBEditVlFreteKeyUp};
    return totais;
}

// Leaves its edits without handlers, which MontaFaixaTotais attaches later. DBEdit20 is a second
// view of the discount column shown by DBEdit17.
QWidget *TFormPV::MontaCaixaFlexivel(QWidget *pai)
{
    GroupBoxFlexivel = new TGroupBox(QStringLiteral("Flexível"), pai);
    GroupBoxFlexivel->SetName(QStringLiteral("GroupBoxFlexivel"));
    auto *gf = new QGridLayout(GroupBoxFlexivel);
    DBEdit20 = new TDBEdit(GroupBoxFlexivel);
    DBEdit20->SetName(QStringLiteral("DBEdit20"));
    DBEdit20->SetDataSource(DsPV);
    DBEdit20->SetDataField(QStringLiteral("pvvldesc"));
    EditFlexSaldo = new TEdit(GroupBoxFlexivel);
    EditFlexSaldo->SetName(QStringLiteral("EditFlexSaldo"));
    EditFlexSaldo->SetReadOnly(true);
    EditFlexDisponivel = new TEdit(GroupBoxFlexivel);
    EditFlexDisponivel->SetName(QStringLiteral("EditFlexDisponivel"));
    EditFlexDisponivel->SetReadOnly(true);
    int linha = 0;
    for (const auto &[texto, edit] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Flex.Pedido", DBEdit20},
             {"Saldo", EditFlexSaldo},
             {"Disponível", EditFlexDisponivel}}) {
        // The label must be added before the edit, because the edit's call is the one that moves
        // linha on to the next row.
        gf->addWidget(new TLabel(QString::fromUtf8(texto), GroupBoxFlexivel), linha, 0);
        gf->addWidget(edit, linha++, 1);
    }
    return GroupBoxFlexivel;
}

// ---- Totals ----

void TFormPV::CalculaTotais()
{
    // Line figures come from the database, so line changes not yet written do not count here.
    // Discount, insurance and pvvltotal come from the order dataset as it stands on the screen.
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    // The stored lines' totals, the instalments launched and the packagings' weights: one trip.
    TCommandBatch leitura(dbvux());
    // Each line is rounded before summing, so 3 units at 1.333 add 4.00 and not 3.999. ST and IPI
    // are already amounts for the whole line and are not multiplied by the quantity.
    const int iTotais = leitura.Add(
        QStringLiteral(
            "select sum(round(cast(pvivltab * pviqtde as numeric),2)) as vltab, "
            "sum(round(cast(pvivlst as numeric),2)) as vlst, "
            "sum(round(cast(pvivlipi as numeric),2)) as vlipi, count(pvipvcod) as itens from "
            "pvi where pvipvempparcod = :0 and pvipvcod = :1"),
        VarArrayOf({empresa, pvcod}));
    const int iLancado =
        leitura.Add(QStringLiteral("select sum(pvplpgv) from pvplpg where pvplpgpvcod =:0"), pvcod);
    // The weights are packed into one JSON object keyed by packaging code, so a single value
    // carries them all. A packaging with no gross weight comes as 0.
    const int iPesos = leitura.Add(
        QStringLiteral("select json_object_agg(uvecod, coalesce(uvepesobruto,0)) from uve_base "
                       "where uvecod in (select pviuvecod from pvi where pvipvempparcod = :0 "
                       "and pvipvcod = :1)"),
        VarArrayOf({empresa, pvcod}));
    // The values can be read only after this call. Each Add returned the index by which Lido finds
    // its result.
    leitura.Read();
    const double tabela = Lido(leitura, iTotais, 0).AsFloat();
    const double st = Lido(leitura, iTotais, 1).AsFloat();
    const double ipi = Lido(leitura, iTotais, 2).AsFloat();
    const double desc = QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat();
    EditValorTabela->SetText(F("#,##0.00", tabela));
    EditVlST->SetText(F("#,##0.00", st));
    EditVlIPI->SetText(F("#,##0.00", ipi));
    EditQtdeItens->SetText(QString::number(Lido(leitura, iTotais, 3).AsInteger()));
    EditSubTotal->SetText(F("#,##0.00", tabela - desc));
    // The code here writes pvvltotal with the freight already in it, so only insurance, ST and IPI
    // are added.
    const double total = QueryPV->FieldByName(QStringLiteral("pvvltotal")).AsFloat() +
                         QueryPV->FieldByName(QStringLiteral("pvvlseguro")).AsFloat() + st + ipi;
    EditVlTotal->SetText(F("#,##0.00", total));
    // Guards the division: with no table value the percentage is left blank. A discount of 50.00
    // on a table value of 1,000.00 shows 5.00.
    if (tabela > 0)
        EditTotalPercDesc->SetText(F("#,##0.00", desc / tabela * 100));
    else
        EditTotalPercDesc->Clear();
    const double lancado = Lido(leitura, iLancado).AsFloat();
    EditParcelasLancadas->SetText(F("#,##0.00", lancado));
    EditParcelasDiferenca->SetText(F("#,##0.00", total - lancado));
    // Text that is not a JSON object gives an empty object in Qt, and the loop below then does
    // nothing.
    const QJsonObject pesos =
        QJsonDocument::fromJson(Lido(leitura, iPesos).AsString().toUtf8()).object();
    // JSON keys are text, hence the conversion back to a code. The weights must be in place before
    // AtualizarPesoTotal, which looks them up.
    for (auto i = pesos.begin(); i != pesos.end(); ++i)
        PesoEmbalagem.insert(i.key().toInt(), i.value().toDouble());
    AtualizarPesoTotal();
}

// Multiplies each line's quantity by the weight of its packaging: 10 at 1.5 plus 4 at 0.25 shows
// 16.000. A packaging that is not in PesoEmbalagem weighs 0, so the map has to be filled
// beforehand.
void TFormPV::AtualizarPesoTotal()
{
    double peso = 0;
    ParaCadaLinha(*QueryPVI, [&] {
        peso += QueryPVI->FieldByName(QStringLiteral("pviqtde")).AsFloat() *
                PesoEmbalagem.value(QueryPVI->FieldByName(QStringLiteral("pviuvecod")).AsInteger());
    });
    PesoTotal = peso;
    StatusBar1->Panels()[2].SetText(QStringLiteral("PESO TOTAL: ") + F("#,##0.000", PesoTotal));
}

// Sums the rows as the dataset holds them, unwritten changes included. A line of 10 units, 6 of
// them attended, with a table price of 5.00 and a sale price of 4.50 gives tabela 50.00, vendido
// 45.00 and atendido 27.00. The discount is then 5.00, or 10%. Outside an edit only the display
// edits and the weight change.
void TFormPV::RecalcularTotaisPedido()
{
    double tabela = 0, vendido = 0, atendido = 0, st = 0, ipi = 0;
    ParaCadaLinha(*QueryPVI, [&] {
        auto v = [this](const char *c) {
            return QueryPVI->FieldByName(QString::fromLatin1(c)).AsFloat();
        };
        tabela += v("pviqtde") * v("pvivltab");
        vendido += v("pviqtde") * v("pvivlven");
        atendido += v("pviqtdeate") * v("pvivlven");
        st += v("pvivlst");
        ipi += v("pvivlipi");
    });
    EditValorTabela->SetText(F("#,##0.00", tabela));
    EditSubTotal->SetText(F("#,##0.00", vendido));
    EditVlST->SetText(F("#0.00", st));
    EditVlIPI->SetText(F("#0.00", ipi));
    if (Editando()) {
        auto pv = [this](const char *c) -> TField & {
            return QueryPV->FieldByName(QString::fromLatin1(c));
        };
        // Reads back the subtotal text set above, so the stored total starts from the same two
        // decimals the user sees. The text must be set first.
        DefineMoeda(pv("pvvltotal"), Valor(EditSubTotal) + pv("pvvlfrete").AsFloat());
        // The attended values leave here without freight. RecalcularPrecosItens adds it after this
        // call, so adding it here as well would count it twice there.
        DefineMoeda(pv("pvvltotalate"), atendido);
        DefineMoeda(pv("pvvltotalatecar"), atendido);
        EditVlTotal->SetText(F("#,##0.00", ipi + st + atendido + pv("pvvlseguro").AsFloat()));
        if (pv("pvvltotal").AsFloat() != 0) {
            // The discount is derived from the lines and replaces what the column held: it is the
            // gap between table and sale values, and turns negative when lines sell above the
            // table.
            DefineMoeda(pv("pvvldesc"), tabela - vendido);
            // An order of freight only has no table value to measure the discount by.
            const double valorTabela = Valor(EditValorTabela);
            EditTotalPercDesc->SetText(FloatToStr(
                valorTabela > 0 ? ArredondaDuasCasas(pv("pvvldesc").AsFloat() / valorTabela * 100)
                                : 0));
        } else {
            // With a total of zero there is nothing to measure a discount against, so the
            // percentage goes blank and the amount becomes zero.
            EditTotalPercDesc->Clear();
            DefineMoeda(pv("pvvldesc"), 0);
        }
        EditFlexDisponivel->SetText(F("#,##0.00", SaldoFlexivel - pv("pvvldesc").AsFloat()));
    }
    AtualizarPesoTotal();
}

// Works from the texts in the strip and does not visit the lines. With a table value of 1,000.00,
// a discount of 50.00 and a freight of 20.00, the subtotal is 950.00 and the three total columns
// become 970.00.
void TFormPV::AtualizarTotalPedido()
{
    EditSubTotal->SetText(F("#,##0.00", Valor(EditValorTabela) - Valor(DBEdit17)));
    auto pv = [this](const char *c) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(c));
    };
    if (Editando()) {
        // The freight being typed counts at once.
        DefineMoeda(pv("pvvltotal"), Valor(EditSubTotal) + Valor(DBEditVlFrete));
        DefineMoeda(pv("pvvltotalate"), pv("pvvltotal").AsFloat());
        DefineMoeda(pv("pvvltotalatecar"), pv("pvvltotal").AsFloat());
    }
    MostraTotalPedido();
}

// Changes only the display. It starts from pvvltotalate and from the ST and IPI texts, so callers
// must bring those up to date first, with the freight already in pvvltotalate if it is to count.
void TFormPV::MostraTotalPedido()
{
    auto pv = [this](const char *c) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(c));
    };
    EditVlTotal->SetText(F("#,##0.00", pv("pvvlseguro").AsFloat() + pv("pvvltotalate").AsFloat() +
                                           Valor(EditVlST) + Valor(EditVlIPI)));
    // What the instalments lack follows the order total, on their page and in the strip.
    const QString diferenca = F("#,##0.00", Valor(EditVlTotal) - Valor(EditParcelasLancadas));
    EditParcelasDiferenca->SetText(diferenca);
    lbDiferenca->SetCaption(diferenca);
}

void TFormPV::DBEditVlFreteKeyUp(QObject *, int &, TShiftState)
{
    if (Editando())
        AtualizarTotalPedido();
}

void TFormPV::DBEditVlSeguroExit(QObject *sender)
{
    RestauraCorControle(sender);
    // The insurance holds its value once the edit is left: the total shows it then.
    AtualizarTotalPedido();
}

// ---- General discount ----

double TFormPV::MediaFlexItens()
{
    return MediaDescontoFlexivelItens(*QueryPVI);
}

bool TFormPV::DescontoAcimaMediaFlex(double percentual, double &media)
{
    media = MediaFlexItens();
    return percentual > media;
}

// Returns nothing, so only an exception from the check can stop the discount. AplicaDescontoGeral
// calls it before writing anything.
void TFormPV::VerificarAutorizacoesPendentesItens()
{
    // The open item requests as stored now (the lines' pending changes stay as they are).
    VerificaAutorizacaoItemPendentePV(
        QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
        QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
}

void TFormPV::SolicitarAutorizacaoDescontoCabecalho(double percentual)
{
    // Any open request is deleted before the new one is made, so the order does not keep both. The
    // caller's transaction must cover the two steps, or a failure between them would leave the
    // order without a request.
    const int aberta = QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger();
    if (aberta > 0)
        ExecutaSQL(QStringLiteral("delete from descpv where descpvcod = :0"), aberta);
    DefineRequisicaoCabecalho(*QueryPV,
                              TServicoAutorizacaoDesconto::RequisitarDescontoPedido(
                                  QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                                  MediaFlexItens(), percentual, 0, 0));
}

// Goes over the rows twice: the first pass queues the reads for every line, the second writes the
// new prices. It expects the order in edit and EditValorTabela up to date. On failure it rethrows
// without restoring the screen, which is left to the caller.
void TFormPV::RatearDescontoGeral(double valorDesconto, double percDesconto)
{
    // The rows as the screen holds them: a line deleted and not yet written leaves with this
    // write instead of coming back.
    auto pv = [this](const char *c) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(c));
    };
    // The goods value the lines must add up to: 1,000.00 less 50.00 gives 950.00. The freight is
    // added only to the order's totals.
    const double alvo = Valor(EditValorTabela) - valorDesconto;
    DefineMoeda(pv("pvvltotal"), pv("pvvlfrete").AsFloat() + alvo);
    DefineMoeda(pv("pvvltotalate"), pv("pvvltotal").AsFloat());
    DefineMoeda(pv("pvvltotalatecar"), pv("pvvltotal").AsFloat());

    // Every line gets the same percentage off its table price. The lines' price indices and
    // the ST of their new prices, and what their before-post reads: one round trip.
    struct TNovaLinha
    {
        int Produto;
        double Qtde;
        double Venda;
        // Indices and ST are positions of queued reads in the batch, not values. They are resolved
        // with Lido in the second pass.
        int Indices;
        int ST;
    };
    std::vector<TNovaLinha> linhas;
    TCommandBatch leitura(dbvux());
    const Variant pedido =
        VarArrayOf({LivroPreco, pv("pvrcaparcod").AsInteger(), pv("pvcliparcod").AsInteger(),
                    pv("pvplpgcod").AsInteger(), pv("pvtccod").AsInteger()});
    QList<int> produtos;
    ParaCadaLinha(*QueryPVI, [&] {
        auto v = [this](const char *c) {
            return QueryPVI->FieldByName(QString::fromLatin1(c)).AsFloat();
        };
        TNovaLinha l;
        l.Produto = QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger();
        l.Qtde = v("pviqtde");
        // Starts from the table price, so a discount the line had before is replaced and not added
        // to. A table price of 20.00 at 5% gives 19.00.
        l.Venda = v("pvivltab") - v("pvivltab") * percDesconto / 100;
        l.Indices = leitura.Add(
            QStringLiteral("select fprindicest, fprindiceipi from f_preco(cast(:0 as integer), "
                           "cast(:1 as integer), cast(:2 as integer), cast(:3 as integer), "
                           "cast(:4 as integer), cast(:5 as text), null) where fprprocod = :6 "
                           "and fprembcod = :7"),
            VarArrayOf({pedido[0], pedido[1], pedido[2], pedido[3], pedido[4],
                        QString::number(l.Produto), l.Produto,
                        QueryPVI->FieldByName(QStringLiteral("pviuvecod")).AsInteger()}));
        // The ST is asked for at the new sale price, because the amount stored on the line belongs
        // to the old one.
        l.ST = leitura.Add(SQLSTLinha, ParametrosSTLinha(pv("pvempparcod").AsInteger(), LivroPreco,
                                                         l.Produto, l.Qtde, l.Venda));
        linhas.push_back(l);
        produtos << l.Produto;
    });
    const int iGravacao = AdicionaLeituraGravacaoItens(leitura, produtos);
    leitura.Read();
    // The posts below rely on this reading. It is marked invalid on both ways out, so that a later
    // post does not use old product data.
    LeituraItem = ConcluiLeituraGravacaoItens(leitura, iGravacao);

    double somaST = 0, somaIPI = 0, somaTotal = 0;
    size_t i = 0;
    try {
        ParaCadaLinha(*QueryPVI, [&] {
            // Rows are matched to linhas by position alone, so this pass must meet the same rows
            // in the same order as the first. Posting must not move, add or drop a row.
            const TNovaLinha &l = linhas[i++];
            auto campo = [this](const char *c) -> TField & {
                return QueryPVI->FieldByName(QString::fromLatin1(c));
            };
            // These are members of the form, so after the pass they hold the indices of the last
            // line.
            IndiceST = Lido(leitura, l.Indices, 0).AsFloat();
            IndiceIPI = Lido(leitura, l.Indices, 1).AsFloat();
            QueryPVI->Edit();
            DefinePreco(campo("pvivlven"), l.Venda);
            DefineMoeda(campo("pvivltotal"), l.Qtde * l.Venda);
            DefinePreco(campo("pvivlst"), Lido(leitura, l.ST).AsFloat());
            // The IPI is an amount for the whole line, rounded to two decimals: 3 units at 19.00
            // with an index of 0.05 give 2.85.
            DefinePreco(campo("pvivlipi"), ArredondaDuasCasas(l.Qtde * l.Venda * IndiceIPI));
            QueryPVI->Post();
            // The sums read the fields back after the post, so they include the rounding done on
            // each line, and the comparison below can find the difference it left.
            somaST += campo("pvivlst").AsFloat();
            somaIPI += campo("pvivlipi").AsFloat();
            somaTotal += campo("pvivltotal").AsFloat();
        });
        EditVlST->SetText(F("#,##0.00", somaST));
        EditVlIPI->SetText(F("#,##0.00", somaIPI));
        EditVlTotal->SetText(F("#,##0.00", somaIPI + somaST + pv("pvvlseguro").AsFloat() +
                                               pv("pvvltotalate").AsFloat()));
        // The rounding rest goes to the first line.
        if (F("#,##0.00", alvo) != F("#,##0.00", somaTotal) && QueryPVI->Active() &&
            !QueryPVI->IsEmpty()) {
            // The two sums were compared as two-decimal text, so floating-point noise does not
            // lead here. If the lines are 0.02 short and the first has 4 units at 9.50, its price
            // rises by 0.005 to 9.505 and its total from 38.00 to 38.02.
            QueryPVI->First();
            TField &qtde = QueryPVI->FieldByName(QStringLiteral("pviqtde"));
            // A first line without quantity cannot absorb the rest, and dividing by it must be
            // avoided.
            if (qtde.AsFloat() > 0) {
                TField &venda = QueryPVI->FieldByName(QStringLiteral("pvivlven"));
                QueryPVI->Edit();
                DefinePreco(venda, venda.AsFloat() + (alvo - somaTotal) / qtde.AsFloat());
                DefineMoeda(QueryPVI->FieldByName(QStringLiteral("pvivltotal")),
                            qtde.AsFloat() * venda.AsFloat());
                QueryPVI->Post();
            }
        }
        // The lines, the header and its request in one transaction (the caller's when it
        // holds one).
        GravarCabecalhoEItens();
    } catch (...) {
        LeituraItem.Valida = false;
        throw;
    }
    LeituraItem.Valida = false;
}

void TFormPV::EditTotalPercDescEnter(QObject *sender)
{
    DestacaControle(sender);
    // Both enter handlers share this member: it holds a percentage text here and an amount after
    // DBEdit17Enter. Each exit handler must therefore be paired with its own enter handler.
    ValorAnteriorDesconto = EditTotalPercDesc->Text();
}

void TFormPV::DBEdit17Enter(QObject *sender)
{
    DestacaControle(sender);
    ValorAnteriorDesconto = QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsString();
}

namespace {

// The general discount by percentage (porValor false) or by amount, from the exit of its edit.
void AplicaDescontoGeral(TFormPV &tela, bool porValor)
{
    // Runs in stages: snapshot, checks, question to the user, then writing. An Exception ends here
    // with a message and does not leave the exit handler; other exception types pass through.
    TField &desconto = tela.QueryPV->FieldByName(QStringLiteral("pvvldesc"));
    // Taken before anything is written, and lists the line columns and edits that the spread
    // changes. A column or edit that RatearDescontoGeral starts to change must be added here, or a
    // failure would leave its new value showing.
    TInstantaneoDescontoPV anterior(*tela.QueryPV, *tela.QueryPVI,
                                    {"pvivlven", "pvivltotal", "pvivlst", "pvivlipi"},
                                    {tela.EditTotalPercDesc, tela.EditSubTotal, tela.EditVlST,
                                     tela.EditVlIPI, tela.EditVlTotal, tela.EditFlexDisponivel});
    auto volta = [&] {
        if (porValor) {
            // The old value goes back before the focus does, so an enter handler run by the focus
            // remembers the old value and not the refused one.
            DefineMoeda(desconto, ExtraiValor(tela.ValorAnteriorDesconto));
            tela.DBEdit17->SetFocus();
        } else {
            tela.EditTotalPercDesc->SetText(tela.ValorAnteriorDesconto);
            tela.EditTotalPercDesc->SetFocus();
        }
    };
    // Tells the handler below whether writing had begun. Before that, only the typed discount has
    // to be put back.
    bool escrevendo = false;
    try {
        if (!tela.QueryPVI->Active() || tela.QueryPVI->IsEmpty())
            throw Exception(QStringLiteral("Não há nenhum valor a ser descontado"));
        const double tabela = ExtraiValor(tela.EditValorTabela->Text());
        double p = 0;
        if (porValor) {
            // Refuses a discount equal to the table value as well. Together with the check for
            // negatives, it guarantees that the table value is above zero when p is divided by it
            // further down.
            if (!(tabela > desconto.AsFloat()))
                throw Exception(QStringLiteral(
                    "Só é possível conceder um desconto menor que o valor do pedido"));
        } else {
            p = ExtraiValor(tela.EditTotalPercDesc->Text());
            if (p >= 100)
                throw Exception(
                    QStringLiteral("Só é possível conceder um desconto menor que 100%"));
        }
        // A negative discount would raise every price of the order.
        if ((porValor ? desconto.AsFloat() : p) < 0)
            throw Exception(QStringLiteral("O desconto não pode ser negativo."));
        tela.VerificarAutorizacoesPendentesItens();
        if (porValor)
            p = desconto.AsFloat() / tabela * 100;
        double media = 0;
        const bool acima = tela.DescontoAcimaMediaFlex(p, media);
        // Any answer but yes puts the old discount back and leaves. The question comes before the
        // transaction opens, so no transaction waits for the user.
        if (acima &&
            MostraMensagem(QStringLiteral("Desconto no cabeçalho maior que a média dos flexíveis "
                                          "nos itens.\r\n") +
                               (porValor ? QStringLiteral("Percentual Desconto Cabeçalho: ")
                                         : QStringLiteral("Percentual Desconto Informado: ")) +
                               F("#,##0.00", p) + QStringLiteral("\r\nMédia Itens: ") +
                               F("#,##0.00", media) +
                               QStringLiteral("\r\nDeseja requisitar autorização de desconto "
                                              "para esse pedido?"),
                           MENS_CONFIRMACAO) != mrYes) {
            volta();
            return;
        }
        TAguardeEscopo aguarde;
        // The header request, the lines and the header stand or fall together.
        escrevendo = true;
        // Declared inside the try block, so the scope has ended by the time the handler restores
        // the screen and shows the message.
        TEscopoTransacao transacao(&tela);
        if (acima) {
            tela.SolicitarAutorizacaoDescontoCabecalho(p);
        } else {
            // A discount within the average needs no authorization, so a request left from an
            // earlier discount is deleted and its code set to zero.
            const int aberta = tela.QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger();
            if (aberta > 0)
                ExecutaSQL(QStringLiteral("delete from descpv where descpvcod = :0"), aberta);
            DefineRequisicaoCabecalho(*tela.QueryPV, 0);
        }
        double percentual = p;
        // The lines get the percentage as shown, with two decimals. An amount of 50.00 on 1,500.00
        // is 3.333...%, shown as 3.33, which takes off 49.95; RatearDescontoGeral then takes the
        // other 0.05 off the first line. The check against the average used the unrounded p.
        if (porValor) {
            tela.EditTotalPercDesc->SetText(F("#,##0.00", p));
            percentual = ExtraiValor(tela.EditTotalPercDesc->Text());
        } else {
            // The amount must be in its column before the spread, which receives it from there: 5%
            // of 1,000.00 stores 50.00.
            DefineMoeda(desconto, tabela * p / 100);
        }
        tela.RatearDescontoGeral(desconto.AsFloat(), percentual);
        transacao.Confirmar();
        tela.EditFlexDisponivel->SetText(F("#,##0.00", tela.SaldoFlexivel - desconto.AsFloat()));
        tela.ValorAnteriorDesconto.clear();
    } catch (const Exception &e) {
        // The snapshot goes back first and the discount after it, because a typed amount was
        // already in pvvldesc when the snapshot was taken. The message comes last, over a screen
        // already restored.
        if (escrevendo)
            anterior.Restaura();
        volta();
        MostraTextoExcecao(e);
    }
}

} // namespace

void TFormPV::EditTotalPercDescExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Leaving the edit with the same text applies nothing, so tabbing through the strip does not
    // reprice the lines.
    if (Editando() && EditTotalPercDesc->Text() != ValorAnteriorDesconto)
        AplicaDescontoGeral(*this, false);
}

void TFormPV::DBEdit17Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Compared as numbers, because the remembered value is the column's string and the edit may
    // format the same amount differently.
    if (Editando() && ExtraiValor(DBEdit17->Text()) != ExtraiValor(ValorAnteriorDesconto))
        AplicaDescontoGeral(*this, true);
}
