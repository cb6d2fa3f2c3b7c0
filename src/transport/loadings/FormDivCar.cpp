/*
 * Corrects how much of each order went into one loading, then hands the result on to be checked
 * and saved. Three queries form a chain: moving in the products filters the order lines, and
 * moving in the lines filters the lots. As rows are posted, alterados_, itensAlterados_ and
 * lotesAlterados_ note what was touched, and Coleta later joins those notes with all the rows in
 * one TDivergencia. AbreCarregamento has to come first, because it binds the keys and empties the
 * notes. DefinirModo(true) then opens the edit, and a successful Gravar or a Desistir ends by
 * loading everything again.
 */
#include "transport/loadings/FormDivCar.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/DMCarregamento.h"
#include "shell/Login.h"
#include "transport/loadings/FormAjusteSeparacao.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/RateioCarregamento.h"
#include "transport/loadings/ServicoDivergencia.h"
#include "transport/loadings/ServicoSeparacaoPedido.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

QPointer<TFormDivCar> FormDivCar;

namespace {

// Reads a number typed in Brazilian notation. The points go first, as thousands separators, and
// only then does the comma become the decimal point: "1.234,5" turns into "1234,5", then "1234.5".
// In the opposite order the decimal mark would be removed as well. A point is never a decimal mark
// here, so "1.5" gives 15. Empty or unreadable text leaves ok false.
double Numero(const QString &texto, bool &ok)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble(&ok);
}

// The bars keep neighbouring numbers apart: order 12 with product 3 gives "12|3|...", while order
// 1 with product 23 gives "1|23|...". The order is part of the key because a loading holds the
// lots of several orders.
QString ChaveLote(int pedido, int produto, int embalagem, int lote)
{
    return QStringLiteral("%1|%2|%3|%4").arg(pedido).arg(produto).arg(embalagem).arg(lote);
}

} // namespace

// The construction order matters: the queries exist before their data sources, the sources before
// the grids that receive them, and the toolbar and grids before the closing DefinirModo(false),
// which touches them all.
TFormDivCar::TFormDivCar(QWidget *parent)
    : TFormAjusteSeparacao(parent, QStringLiteral("FormDivCar"),
                           QStringLiteral("Lançamento de Divergências - Carregamento"), 1000, 660)
{
    MontaBarraAjuste(true, false,
                     QStringLiteral("LANÇAMENTO DE DIVERGÊNCIAS - CARREGAMENTO [v20.01.28.01]"));

    DMCar = new TDMCarregamento(this);

    // One row per product and packaging, with the sums over all the orders of the loading. Lines
    // with nothing attended are left out here and in QueryIPV alike, so the sums cover the same
    // lines that the lower grid lists. The left joins keep products that have no packaging or
    // stock address record.
    QueryItens = CriaConsultaEdicao(
        this, QStringLiteral("QueryItens"),
        QStringLiteral(
            "select procod, prodes, sum(pviqtdeate) as ate, sum(pviqtdeatecar) as qtde, "
            "coalesce(ssegdes, '') as proemb, coalesce(estendresumido, '') as estendresumido, "
            "pviuvecod as uvecod from pv join pvi on pvipvempparcod = pvempparcod and pvipvcod = "
            "pvcod join pro on procod = pviprocod left join sseg on ssegcod = pviuvecod left "
            "join est on estprocod = pviprocod and estempparcod = pvempparcod where pvcarcod = :0 "
            "and pvempparcod = :1 and pviqtdeate > 0 group by procod, prodes, ssegdes, "
            "estendresumido, pviuvecod order by estendresumido, prodes, procod"));
    QueryItens->AfterScroll = [this](TDataSet &d) { QueryItensAfterScroll(d); };
    // Holds the lines of the whole loading at once; the current product's lines are picked by a
    // filter, not by a new query. The fixed order by order and line lets EditQtdeAteEnter walk the
    // rows twice and meet them in the same sequence.
    QueryIPV = CriaConsultaEdicao(
        this, QStringLiteral("QueryIPV"),
        QStringLiteral("select pvcod, pvsta, pvcadhorario, pviqtde, pviqtdeate, pviqtdeatecar, "
                       "pviseq, pviprocod, pviuvecod, pvivlven from pv join pvi on "
                       "pvipvempparcod = pvempparcod and pvipvcod = pvcod where pvcarcod = :0 "
                       "and pvempparcod = :1 and pviqtdeate > 0 order by pvcod, pviseq"));
    QueryIPV->BeforePost = [this](TDataSet &d) { QueryIPVBeforePost(d); };
    QueryIPV->AfterScroll = [this](TDataSet &d) { QueryIPVAfterScroll(d); };
    QueryLotes = CriaConsultaEdicao(
        this, QStringLiteral("QueryLotes"),
        QStringLiteral("select pvilotepvipvcod, pviloteprocod, pviloteuvecod, pvilotelotecod, "
                       "lotedes, pviloteqtde, pviloteqtdeatecar from pvilote join lote on "
                       "lotecod = pvilotelotecod join pv on pvcod = pvilotepvipvcod and "
                       "pvempparcod = pvilotepvempparcod where pvcarcod = :0 and pvempparcod = "
                       ":1 order by pvilotepvipvcod, pvilotelotecod"));
    // Runs once the post has gone through, so a refused post leaves no mark. Posting the same lot
    // again adds nothing, since the keys are kept in a set.
    QueryLotes->AfterPost = [this](TDataSet &d) {
        lotesAlterados_ << ChaveLote(d.FieldByName(QStringLiteral("pvilotepvipvcod")).AsInteger(),
                                     d.FieldByName(QStringLiteral("pviloteprocod")).AsInteger(),
                                     d.FieldByName(QStringLiteral("pviloteuvecod")).AsInteger(),
                                     d.FieldByName(QStringLiteral("pvilotelotecod")).AsInteger());
    };
    DsItens = new TDataSource(this);
    DsItens->SetDataSet(QueryItens);
    DsIPV = new TDataSource(this);
    DsIPV->SetDataSet(QueryIPV);
    DsLotes = new TDataSource(this);
    DsLotes->SetDataSet(QueryLotes);

    QGridLayout *cab = nullptr;
    QVBoxLayout *v = ColunaAjuste(cab);
    int coluna = 0;
    // Each call takes the next column of the header, so the order of the calls below is the order
    // on screen. The label's name swaps the "Edit" prefix for "Label": "EditPeso" gives
    // "LabelPeso".
    auto edit = [&](const QString &nome, const QString &rotulo) {
        auto *l = new TLabel(rotulo, Cliente());
        l->SetName(QStringLiteral("Label") + nome.mid(4));
        cab->addWidget(l, 0, coluna);
        auto *e = new TEdit(Cliente());
        e->SetName(nome);
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clInfoBk);
        cab->addWidget(e, 1, coluna++);
        return e;
    };
    EditData = edit(QStringLiteral("EditData"), QStringLiteral("Data"));
    EditQtde = edit(QStringLiteral("EditQtde"), QStringLiteral("Qt. Pedidos"));
    EditValor = edit(QStringLiteral("EditValor"), QStringLiteral("Valor"));
    EditPeso = edit(QStringLiteral("EditPeso"), QStringLiteral("Peso"));
    EditStatus = edit(QStringLiteral("EditStatus"), QStringLiteral("Status"));
    EditEntregas = edit(QStringLiteral("EditEntregas"), QStringLiteral("Qt.Entregas"));
    EditVolume = edit(QStringLiteral("EditVolume"), QStringLiteral("Volume"));

    auto *grupoProdutos = new TGroupBox(QStringLiteral("Produtos"), Cliente());
    grupoProdutos->SetName(QStringLiteral("GroupProdutos"));
    auto *gp = new QVBoxLayout(grupoProdutos);
    auto *busca = new QHBoxLayout;
    auto *rotuloPro = new TLabel(QStringLiteral("Localizar Produto"), grupoProdutos);
    rotuloPro->SetName(QStringLiteral("LabelLPro"));
    EditLPro = new TEdit(grupoProdutos);
    EditLPro->SetName(QStringLiteral("EditLPro"));
    auto *rotuloQtde = new TLabel(QStringLiteral("Qtde. Atendida"), grupoProdutos);
    rotuloQtde->SetName(QStringLiteral("LabelQtdeAte"));
    EditQtdeAte = new TEdit(grupoProdutos);
    EditQtdeAte->SetName(QStringLiteral("EditQtdeAte"));
    CheckRateio = new TCheckBox(grupoProdutos);
    CheckRateio->SetName(QStringLiteral("CheckRateio"));
    CheckRateio->SetCaption(QStringLiteral("Ratear nos Itens"));
    CheckRateio->SetHint(QStringLiteral("Se marcado o sistema automaticamente corrige a qtde. de "
                                        "todos os pedidos."));
    CheckRateio->SetChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{rotuloPro, EditLPro, rotuloQtde, EditQtdeAte,
                                                       CheckRateio})
        busca->addWidget(w);
    busca->addStretch();
    gp->addLayout(busca);
    // The field names must match the column names and aliases in the select of QueryItens; "ate"
    // and "qtde" are its two sums.
    DBGridProdutos = CriaGradeColunas(grupoProdutos, QStringLiteral("DBGridProdutos"), DsItens,
                                      {{"procod", "Código", 70},
                                       {"prodes", "Descrição", 250},
                                       {"proemb", "Embalagem", 110},
                                       {"estendresumido", "Endereçamento", 110},
                                       {"ate", "Qtde. Atendida Pedidos", 140},
                                       {"qtde", "Qtde. Atendida Carregamento", 160}});
    gp->addWidget(DBGridProdutos);
    v->addWidget(grupoProdutos, 1);

    auto *baixo = new QHBoxLayout;
    auto *grupoItens = new TGroupBox(QStringLiteral("Itens"), Cliente());
    grupoItens->SetName(QStringLiteral("GroupItens"));
    auto *gi = new QVBoxLayout(grupoItens);
    // The loaded quantity has to stay the last column, because DefinirModo colours the last one as
    // the cell open to typing.
    DBGridItens = CriaGradeColunas(grupoItens, QStringLiteral("DBGridItens"), DsIPV,
                                   {{"pvcod", "Pedido", 55},
                                    {"pvsta", "Status", 40},
                                    {"pvcadhorario", "Data e Hora", 105},
                                    {"pviqtde", "Qtde. Pedida", 80},
                                    {"pviqtdeate", "Qtde. Atend. Pedido", 120},
                                    {"pviqtdeatecar", "Qtde. Atend. Carregamento", 150}});
    gi->addWidget(DBGridItens);
    baixo->addWidget(grupoItens, 5);
    GroupLotes = CriaGrupoLotes(DsLotes, DBGridLotes);
    baixo->addWidget(GroupLotes, 3);
    GroupLotes->setVisible(false);
    v->addLayout(baixo, 1);

    // Clearing the key consumes the Enter, so the edit doesn't process it any further after the
    // search has run.
    EditLPro->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char('\r')) {
            key = QChar();
            EditLProEnter();
        }
    };
    EditQtdeAte->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char('\r')) {
            key = QChar();
            EditQtdeAteEnter();
            return;
        }
        FiltraTeclaDecimal(key, EditQtdeAte->Text(), false, false);
    };
    // Connected only after SetChecked(true) above, so building the form can't raise forcarRateio_
    // and force a spreading nobody asked for.
    CheckRateio->OnClick = {this, [this](QObject *) { CheckRateioClick(); }};
    DefinirModo(false);
}

TFormDivCar::~TFormDivCar() = default;

// Offers loadings of the session's company in status MP or MT that have at least one order. The
// code is cast to text because the search uses "like" on it. The left joins keep loadings without
// a driver or vehicle, and the driver's parfan gives way to pardes when it is null or empty.
void TFormDivCar::tbNovoClick(QObject *)
{
    // The company is a number of the session; the typed pattern is bound by the search.
    const QString sql =
        QStringLiteral("select carcod, carempparcod as Emp, carnum as Número, carsta as Sta, "
                       "carcadhorario as \"Data/Hora\", carobs as Observação, coalesce(nullif("
                       "m.parfan, ''), m.pardes) as Motorista, veides as Veículo from car left "
                       "join par m on m.parcod = carmotparcod left join vei on veicod = "
                       "carveicod where carempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" and carsta in ('MP', 'MT') and exists (select 1 from pv where pvcarcod "
                       "= carcod and pvempparcod = carempparcod) and cast(carcod as "
                       "varchar(20)) like :0 order by carcadhorario desc, carcod desc");
    // The chosen row is read through QCar, the dataset behind DsCar. Its code is passed by value,
    // so it survives the closing of QCar at the start of AbreCarregamento.
    if (PesquisaRegistro(sql, DMCar->DsCar, nullptr, true))
        AbreCarregamento(DMCar->QCar->FieldByName(QStringLiteral("carcod")).AsInteger());
}

// Loads or reloads a loading from the database and drops whatever was noted about earlier edits.
// It serves the search, the end of a successful save and the undoing of an edit, so all three
// finish in the same state, outside the edit mode.
void TFormDivCar::AbreCarregamento(int carcod)
{
    // The order of the values follows the parameters: :0 is the loading and :1 the company, in all
    // three queries of the form.
    const Variant chave = VarArrayOf({Variant(carcod), Variant(Sessao.CodigoEmpresa)});
    DMCar->QCar->Close();
    DMCar->QCar->Params().SetValues(chave);
    AbreTabela(*DMCar->QCar);
    MostraCabecalho();
    // Emptied before the queries reopen, because QueryItensAfterScroll prefers a total found in
    // alterados_ to the stored one and would show the old edit's value.
    alterados_.clear();
    itensAlterados_.clear();
    lotesAlterados_.clear();
    // The filters of the previous product and line are switched off, so the new rows aren't hidden
    // by keys that belong to another loading.
    for (TQuery *q : {QueryLotes, QueryIPV, QueryItens}) {
        q->Close();
        q->SetFiltered(false);
        q->Params().SetValues(chave);
    }
    // Opened from the bottom of the chain upwards: the scroll handler of the lines does nothing
    // while the lots are closed, and that of the products skips the lines while they are closed.
    AbreTabela(*QueryLotes);
    SomenteCampoEditavel(*QueryLotes, QStringLiteral("pviloteqtdeatecar"));
    AbreTabela(*QueryIPV);
    SomenteCampoEditavel(*QueryIPV, QStringLiteral("pviqtdeatecar"));
    // In this format "nn" stands for the minutes, as "mm" is already the month. The Qt format in
    // MostraCabecalho writes minutes as a lower-case "mm" and months as "MM".
    QueryIPV->FieldByName(QStringLiteral("pvcadhorario"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    AbreTabela(*QueryItens);
    // Called directly so that the edits and both filters match the first product, without
    // depending on what the opening of the query has fired.
    QueryItensAfterScroll(*QueryItens);
    EditLPro->setEnabled(!QueryItens->IsEmpty());
    DefinirModo(false);
}

// The totals are calculated before they are read, so they belong to the loading just opened. Date
// and status go blank when no loading is open, while the other edits show whatever totals DMCar
// holds.
void TFormDivCar::MostraCabecalho()
{
    TQuery &car = *DMCar->QCar;
    DMCar->CalculaTotais();
    const TTotaisCarregamento &t = DMCar->Totais();
    const bool aberto = car.Active() && !car.IsEmpty();
    EditData->SetText(aberto ? car.FieldByName(QStringLiteral("carcadhorario"))
                                   .AsDateTime()
                                   .toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                             : QString());
    EditStatus->SetText(aberto ? car.FieldByName(QStringLiteral("carsta")).AsString() : QString());
    EditQtde->SetText(QString::number(t.Qtde));
    EditValor->SetText(FormatFloat(QStringLiteral("#,##0.00"), t.Valor));
    EditPeso->SetText(FormatFloat(QStringLiteral("#,##0.00"), t.Peso));
    EditEntregas->SetText(QString::number(t.Entregas));
    EditVolume->SetText(FormatFloat(QStringLiteral("#,##0"), t.Volume));
}

// The product and packaging pair identifies a row of QueryItens and is the key of alterados_.
// Without a current row it is (0, 0).
QPair<int, int> TFormDivCar::ProdutoAtual() const
{
    if (!QueryItens->Active() || QueryItens->IsEmpty())
        return {0, 0};
    return {QueryItens->FieldByName(QStringLiteral("procod")).AsInteger(),
            QueryItens->FieldByName(QStringLiteral("uvecod")).AsInteger()};
}

// Brings the rest of the form to the current product. A total already changed in this edit wins
// over the stored one: if 10 was stored and 8 typed, coming back to the product shows 8 again.
void TFormDivCar::QueryItensAfterScroll(TDataSet &d)
{
    if (!d.Active() || d.IsEmpty()) {
        EditLPro->SetText(QString());
        EditQtdeAte->SetText(QString());
        return;
    }
    const QPair<int, int> p = ProdutoAtual();
    EditLPro->SetText(QString::number(p.first));
    const double total = alterados_.contains(p) ? alterados_.value(p)
                                                : d.FieldByName(QStringLiteral("qtde")).AsFloat();
    // The text is kept as shown because EditQtdeAteEnter compares texts, not numbers: "10,0" typed
    // over "10" counts as a change.
    qtdeAoEntrar_ = FormatFloat(QStringLiteral("#,##0.######"), total);
    EditQtdeAte->SetText(qtdeAoEntrar_);
    if (QueryIPV->Active()) {
        // A line still being typed is posted before the filter moves, while it is the current row,
        // so its value goes through QueryIPVBeforePost and isn't lost.
        if (QueryIPV->State() == dsEdit)
            QueryIPV->Post();
        QueryIPV->SetFilter(
            QStringLiteral("pviprocod = %1 and pviuvecod = %2").arg(p.first).arg(p.second));
        QueryIPV->SetFiltered(true);
        QueryIPV->First();
        QueryIPVAfterScroll(*QueryIPV);
    }
}

// Narrows the lots to those of the current line by order, product and packaging, and hides the
// lots group when there are none. A lot still in edit is posted first, so that its AfterPost marks
// it under the right key.
void TFormDivCar::QueryIPVAfterScroll(TDataSet &d)
{
    if (!QueryLotes->Active())
        return;
    if (QueryLotes->State() == dsEdit)
        QueryLotes->Post();
    if (!d.Active() || d.IsEmpty()) {
        QueryLotes->SetFilter(QStringLiteral("pvilotepvipvcod = 0"));
    } else {
        QueryLotes->SetFilter(
            QStringLiteral("pvilotepvipvcod = %1 and pviloteprocod = %2 and pviloteuvecod = %3")
                .arg(d.FieldByName(QStringLiteral("pvcod")).AsInteger())
                .arg(d.FieldByName(QStringLiteral("pviprocod")).AsInteger())
                .arg(d.FieldByName(QStringLiteral("pviuvecod")).AsInteger()));
    }
    QueryLotes->SetFiltered(true);
    QueryLotes->First();
    GroupLotes->setVisible(!QueryLotes->IsEmpty());
}

// Refuses a loaded quantity above the attended one and notes the line as changed. With 10
// attended, 10 passes and 10.5 is stopped; the 1e-9 only absorbs floating-point noise. Abort ends
// the post before anything is noted, so a refused line never reaches itensAlterados_.
void TFormDivCar::QueryIPVBeforePost(TDataSet &d)
{
    if (d.FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat() >
        d.FieldByName(QStringLiteral("pviqtdeate")).AsFloat() + 1e-9) {
        MostraMensagem(QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a "
                                      "qtde. atendida no pedido."),
                       MENS_ADVERTENCIA);
        Abort();
    }
    const QPair<int, int> p{d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                            d.FieldByName(QStringLiteral("pviuvecod")).AsInteger()};
    // A line changed by hand also puts its product on the list of changed ones, with the stored
    // total when no new one was typed. Through this entry Coleta includes the product, and the
    // save can compare its total with the lines.
    if (!alterados_.contains(p) && ProdutoAtual() == p) {
        // The product's recorded total is its loaded total as stored.
        const double total = QueryItens->FieldByName(QStringLiteral("qtde")).AsFloat();
        alterados_.insert(p, total);
        qtdeAoEntrar_ = FormatFloat(QStringLiteral("#,##0"), total);
        EditQtdeAte->SetText(qtdeAoEntrar_);
    }
    itensAlterados_ << QPair<int, int>{d.FieldByName(QStringLiteral("pvcod")).AsInteger(),
                                       d.FieldByName(QStringLiteral("pviseq")).AsInteger()};
}

// Moves to the product typed. The current code or a text that isn't a whole number does nothing; a
// code outside this loading gives a message and puts the current one back. Locate moves the
// product cursor, and QueryItensAfterScroll then refreshes the rest.
void TFormDivCar::EditLProEnter()
{
    const QPair<int, int> atual = ProdutoAtual();
    bool ok = false;
    const int codigo = EditLPro->Text().trimmed().toInt(&ok);
    if (!ok || codigo == atual.first)
        return;
    if (!QueryItens->Locate(QStringLiteral("procod"), Variant(codigo), {})) {
        MostraMensagem(QStringLiteral("Não existe este produto pertencentes a este carregamento."),
                       MENS_INFORMACAO);
        EditLPro->SetText(QString::number(atual.first));
    }
}

// Lets the next Enter in the quantity go ahead even if its text is the same, so the user can tick
// the box and spread a total that was recorded without spreading.
void TFormDivCar::CheckRateioClick()
{
    forcarRateio_ = true;
}

// Records the product's new loaded total and, with the box ticked, spreads it over the lines. An
// unchanged text is ignored unless CheckRateioClick has asked for it to be taken again.
void TFormDivCar::EditQtdeAteEnter()
{
    if (!editando_ || !QueryItens->Active() || QueryItens->IsEmpty())
        return;
    const QString texto = EditQtdeAte->Text();
    if (texto == qtdeAoEntrar_ && !forcarRateio_)
        return;
    bool ok = false;
    const double total = Numero(texto, ok);
    const double atendido = QueryItens->FieldByName(QStringLiteral("ate")).AsFloat();
    // The limit is the attended sum over all the product's lines: with lines of 6 and 4, a total
    // of 10 passes and 11 is refused. Text that can't be read puts the previous value back without
    // a message.
    if (!ok || total < 0 || total > atendido + 1e-9) {
        if (ok)
            MostraMensagem(QStringLiteral("A qtde. atendida no carregamento não pode ser maior que "
                                          "a qtde atendida no pedido."),
                           MENS_ADVERTENCIA);
        EditQtdeAte->SetText(qtdeAoEntrar_);
        EditQtdeAte->setFocus();
        return;
    }
    // Cleared only after the value is accepted, so a refused one leaves the request pending for
    // the next Enter.
    forcarRateio_ = false;
    const QPair<int, int> p = ProdutoAtual();
    // Entered before the spreading, so the posts below find the product already on the list and
    // don't record its stored total.
    alterados_.insert(p, total);
    qtdeAoEntrar_ = texto;
    if (!CheckRateio->Checked())
        return;
    QList<double> atendidas;
    // The filter leaves just the current product's lines here. The loop below walks the same rows
    // in the same order, so carregadas[i] belongs to the line that gave atendidas[i].
    for (QueryIPV->First(); !QueryIPV->Eof(); QueryIPV->Next())
        atendidas << QueryIPV->FieldByName(QStringLiteral("pviqtdeate")).AsFloat();
    const QList<double> carregadas = RatearQuantidadeCarregada(atendidas, total);
    int i = 0;
    for (QueryIPV->First(); !QueryIPV->Eof() && i < carregadas.size(); QueryIPV->Next(), ++i) {
        // Each line is posted on its own, which takes it through QueryIPVBeforePost: its limit is
        // checked and the line is marked as changed.
        QueryIPV->Edit();
        QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(carregadas[i]);
        QueryIPV->Post();
    }
    QueryIPV->First();
    // The spreading recorded the total typed, not the stored one the first post would take.
    alterados_.insert(p, total);
    qtdeAoEntrar_ = texto;
    EditQtdeAte->SetText(texto);
}

// Gathers the whole loading, not just the product on screen, which is why both filters are lifted
// and then put back. Although const, it moves the cursors: lines and lots end on the first row of
// their filter.
TDivergencia TFormDivCar::Coleta() const
{
    TDivergencia d;
    d.Carregamento = DMCar->QCar->FieldByName(QStringLiteral("carcod")).AsInteger();
    d.Empresa = Sessao.CodigoEmpresa;
    d.Usuario = RetornaFuncionarioUsuario();
    const QString filtroItens = QueryIPV->Filter();
    QueryIPV->SetFiltered(false);
    for (QueryIPV->First(); !QueryIPV->Eof(); QueryIPV->Next()) {
        TItemDivergencia item = ItemDivergenciaDaLinha(
            *QueryIPV, QueryIPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
        item.Alterado = itensAlterados_.contains({item.Pedido, item.Sequencia});
        d.Itens << item;
    }
    QueryIPV->SetFilter(filtroItens);
    QueryIPV->SetFiltered(true);
    QueryIPV->First();
    // Read only after the lines are back on their filter, because walking them runs
    // QueryIPVAfterScroll, which sets the lots' filter again at each row. Lifting it any earlier
    // would be undone by that handler.
    const QString filtroLotes = QueryLotes->Filter();
    QueryLotes->SetFiltered(false);
    for (QueryLotes->First(); !QueryLotes->Eof(); QueryLotes->Next()) {
        TLoteDivergencia l = LoteDivergenciaDaLinha(
            *QueryLotes, QueryLotes->FieldByName(QStringLiteral("pvilotepvipvcod")).AsInteger());
        l.Alterado = lotesAlterados_.contains(ChaveLote(l.Pedido, l.Produto, l.Embalagem, l.Lote));
        d.Lotes << l;
    }
    QueryLotes->SetFilter(filtroLotes);
    QueryLotes->SetFiltered(true);
    QueryLotes->First();
    // The position of a product in this list matters: Gravar uses the index it gets from
    // ProdutoQueNaoConfere to find the product again in d.Produtos.
    for (auto it = alterados_.cbegin(); it != alterados_.cend(); ++it) {
        TProdutoAlterado p;
        p.Produto = it.key().first;
        p.Embalagem = it.key().second;
        p.Descricao =
            RetornaValorSQL(QStringLiteral("select prodes from pro where procod = :0"), p.Produto)
                .AsString();
        p.Total = it.value();
        d.Produtos << p;
    }
    return d;
}

// Returns true only when everything was saved and the loading read again. On any false the form
// stays in the edit mode with the values typed.
bool TFormDivCar::Gravar()
{
    // Rows still in edit are posted first, since only a post checks and marks them. The lines go
    // before the lots, and both before Coleta starts moving the cursors.
    if (QueryIPV->State() == dsEdit)
        QueryIPV->Post();
    if (QueryLotes->State() == dsEdit)
        QueryLotes->Post();
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar as alterações no "
                                      "carregamento?"),
                       MENS_CONFIRMACAO) != 6)
        return false;
    const TDivergencia d = Coleta();
    QString texto;
    const int produto = TServicoDivergencia::ProdutoQueNaoConfere(d, texto);
    // A negative result means that every changed product agrees. Otherwise the cursor goes to the
    // product at that index before the message, so the user sees the lines to correct.
    if (produto >= 0) {
        QueryItens->Locate(QStringLiteral("procod"), Variant(d.Produtos[produto].Produto), {});
        MostraMensagem(texto, MENS_ADVERTENCIA);
        return false;
    }
    if (!ConfereLotesEGravaDivergencia(d))
        return false;
    AbreCarregamento(d.Carregamento);
    return true;
}

void TFormDivCar::tbGravarClick(QObject *)
{
    if (editando_)
        Gravar();
}

void TFormDivCar::tbAlterarClick(QObject *)
{
    if (QueryItens->Active() && !QueryItens->IsEmpty())
        DefinirModo(true);
}

// Switches between viewing and editing. During an edit, choosing another loading and leaving are
// disabled, so the edit has to end by saving or giving up. Changing is offered only when the
// loading has products.
void TFormDivCar::DefinirModo(bool editando)
{
    editando_ = editando;
    const bool comItens = QueryItens->Active() && !QueryItens->IsEmpty();
    tbNovo->setEnabled(!editando);
    tbAlterar->setEnabled(!editando && comItens);
    tbGravar->setEnabled(editando);
    tbSair->setEnabled(!editando);
    EditQtdeAte->setEnabled(editando);
    for (TDBGrid *g : {DBGridItens, DBGridLotes}) {
        g->SetReadOnly(!editando);
        // Takes the last column of each grid as the editable one and shows it white only while it
        // can be typed in; a column added after it would get the colour instead.
        TColumn *c = g->Columns().Items(g->Columns().Count() - 1);
        c->SetColor(editando ? clWindow : clInfoBk);
    }
    StatusBar1->Panels()[1].SetText(editando ? QStringLiteral("Alterando") : QString());
}

// Pending rows are dropped before the reload, so the scroll handlers find nothing in edit to post.
// With no loading open the code passed is 0.
void TFormDivCar::Desistir()
{
    DescartaEdicao({QueryIPV, QueryLotes});
    const int carcod =
        DMCar->QCar->Active() ? DMCar->QCar->FieldByName(QStringLiteral("carcod")).AsInteger() : 0;
    AbreCarregamento(carcod);
}

// Unlike Desistir, it reloads nothing and leaves the buttons as they are: it drops the rows in
// edit and clears the flag.
void TFormDivCar::DescartaAjuste()
{
    DescartaEdicao({QueryIPV, QueryLotes});
    editando_ = false;
}
