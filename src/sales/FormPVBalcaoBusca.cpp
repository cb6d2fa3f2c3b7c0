/*
 * Builds the search window for counter orders and hands the chosen one back to the caller. The
 * constructor lays out the filters and the grid, and OnShow then runs the first search. Each
 * search ends in Abre, which turns the filters into one statement with numbered parameters and
 * opens QueryLoc: Selecionar calls it without a column, AbrePorColuna with a column and a pattern.
 * The ColunasBalcao table ties the parts together, since one column index gives the grid title,
 * the SQL expression to filter and sort by, and the text flag. Escolher reopens the caller's
 * dataset on the selected row and closes the window with mrOk.
 */
#include "sales/FormPVBalcaoBusca.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QDate>
#include <QGridLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

// Status code to display text; a code not listed comes out unchanged. CorLinha picks the row
// colour by these exact texts, so a wording changed here must change there too.
const QString ExpressaoPosicao = QStringLiteral(
    "case when pvsta='AP' then 'ORÇAMENTO' when pvsta='AA' then 'VENDA' when pvsta='MP' then "
    "'SEPARANDO' when pvsta='MT' then 'NO CAIXA' when pvsta='FT' then 'FATURADO' else pvsta end");
const QString ExpressaoAtendido =
    QStringLiteral("(select sum(pviqtdeatecar*pvivlven) from pvi where pvipvempparcod="
                   "pvempparcod and pvipvcod=pvcod)");

struct TColunaBuscaBalcao
{
    // Dataset field shown by the column. It need not be unique: pvempparcod feeds both "Empresa"
    // and "Filial", so a column is identified by its index and not by this name.
    const char *campo;
    const char *titulo;
    const char *expressao; // nullptr: one of the two long expressions above
    // Reported to the base form through ColunaTexto. Abre does not look at it and compares every
    // column as text.
    bool texto;
};

// The grid's columns in order, each with the select-list expression that carries its alias.
const TColunaBuscaBalcao ColunasBalcao[] = {
    {"pvempparcod", "Empresa", "pvempparcod", false},
    {"pvcod", "Número", "pvcod", false},
    {"pvempparcod", "Filial", "pvempparcod", false},
    {"pvcadhorario", "Dt.Lan", "pvcadhorario", false},
    {"cliente", "Cliente", "par2.pardes", true},
    {"pvvltotal", "Total", "pvvltotal", false},
    {"pvvltotalate", "Vl.Atendido", nullptr, false},
    {"cob", "Cob", "tctdoc", true},
    {"plpg", "Pl.Pg", "plpgdes", true},
    {"opnf", "Oper", "cast(opnftopnfcod||'-'||opnfcod||'-'||opnfesp as varchar)", true},
    {"pvsta", "Posição", nullptr, true},
    {"fantasia", "Fantasia", "par2.parfan", true},
    {"rca", "Vendedor", "par1.pardes", true},
    {"localidade", "Localidade", "locdes", true},
    {"cidade", "Cidade", "mundes", true},
    {"uf", "UF", "munufsigla", true},
};
// Taken from the table, so a new row is counted by itself. With 16 rows the valid indexes are 0 to
// 15.
constexpr int NumeroColunasBalcao = int(sizeof(ColunasBalcao) / sizeof(ColunasBalcao[0]));

// SQL expression of a grid column, used by Abre both to filter and to sort. The index is clamped,
// so 20 gives the last column (15) and a negative one the first.
QString ExpressaoBalcao(int coluna)
{
    const TColunaBuscaBalcao &c = ColunasBalcao[qBound(0, coluna, NumeroColunasBalcao - 1)];
    if (c.expressao)
        return QString::fromLatin1(c.expressao);
    // QByteArray makes this a comparison of contents, not of pointers. Any row with a null
    // expression other than "pvsta" gets the attended value, so a new long expression needs its
    // own case here.
    return QByteArray(c.campo) == "pvsta" ? ExpressaoPosicao : ExpressaoAtendido;
}

} // namespace

TFormPVBalcaoBusca::TFormPVBalcaoBusca(QWidget *parent)
    : TFormBuscaPedido(parent, QStringLiteral("FormPVBalcaoBusca"),
                       QStringLiteral("Busca - v23.02.22.01"))
{
    // The form sees the keys before the focused control does, which the Enter handling in
    // OnKeyPress below depends on.
    SetKeyPreview(true);

    auto *v = new QVBoxLayout(this);
    auto *filtro = new QWidget(this);
    filtro->setObjectName(QStringLiteral("gbFiltro"));
    auto *g = new QGridLayout(filtro);
    g->addWidget(new TLabel(QStringLiteral("Filtro"), filtro), 0, 0);
    auto codigo = [filtro](const char *nome) { return CodigoFiltro(filtro, nome); };
    auto descricao = [filtro](const char *nome) { return DescricaoFiltro(filtro, nome); };
    auto lista = [filtro](const char *nome) { return ListaFiltro(filtro, nome); };
    int linha = 1;
    // Each call takes the next grid row. The four code filters fill rows 1 to 4 and leave linha at
    // 5, where the status boxes go.
    auto poe = [&](const char *rotulo, std::initializer_list<QWidget *> controles) {
        LinhaFiltro(g, linha++, rotulo, controles);
    };
    EditCli = codigo("EditCli");
    bbCli = lista("bbCli");
    EditCliDes = descricao("EditCliDes");
    EditCliFan = descricao("EditCliFan");
    poe("Cliente", {EditCli, bbCli, EditCliDes, EditCliFan});
    EditRca = codigo("EditRca");
    bbRca = lista("bbRca");
    EditRcaDes = descricao("EditRcaDes");
    poe("Vendedor", {EditRca, bbRca, EditRcaDes});
    EditCar = codigo("EditCar");
    bbCar = lista("bbCar");
    EditCarDes = descricao("EditCarDes");
    poe("Carregamento", {EditCar, bbCar, EditCarDes});
    EditNota = codigo("EditNota");
    poe("Nota", {EditNota});
    // Linked only now because the edits, buttons and descriptions are passed as pointers and must
    // already exist.
    LigaCodigo(EditCli, {EditCliDes, EditCliFan}, bbCli);
    LigaCodigo(EditRca, {EditRcaDes}, bbRca);
    LigaCodigo(EditCar, {EditCarDes}, bbCar);
    // The invoice number has no list or description, so it gets the key filter and the
    // highlighting without a lookup.
    EditNota->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    EditNota->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditNota->OnExit = [](QObject *s) { RestauraCorControle(s); };

    // The letters after "cb" are the pvsta code that Abre adds to its list when the box is ticked.
    cbAA = CaixaFiltro(filtro, "cbAA", "Venda", true);
    cbMP = CaixaFiltro(filtro, "cbMP", "Separando", true);
    cbMT = CaixaFiltro(filtro, "cbMT", "No Caixa", true);
    cbFT = CaixaFiltro(filtro, "cbFT", "Faturado", false);
    cbAP = CaixaFiltro(filtro, "cbAP", "Orçamento", false);
    int col = 0;
    for (TCheckBox *c : {cbAA, cbMP, cbMT, cbFT, cbAP})
        g->addWidget(c, linha, col++);
    ++linha;
    g->addWidget(new TLabel(QStringLiteral("Operação"), filtro), linha, 0);
    CBG = CaixaFiltro(filtro, "CBG", "G", true);
    CBGC = CaixaFiltro(filtro, "CBGC", "GC", true);
    CBC = CaixaFiltro(filtro, "CBC", "C", false);
    g->addWidget(CBG, linha, 1);
    g->addWidget(CBGC, linha, 2);
    g->addWidget(CBC, linha, 3);
    cbBloq = CaixaFiltro(filtro, "cbBloq", "Somente bloqueados de autorização", false);
    g->addWidget(cbBloq, linha, 4, 1, 2);
    ++linha;
    g->addWidget(new TLabel(QStringLiteral("Período"), filtro), linha, 0);
    DTP1 = new TDateTimePicker(filtro);
    DTP1->SetName(QStringLiteral("DTP1"));
    DTP2 = new TDateTimePicker(filtro);
    DTP2->SetName(QStringLiteral("DTP2"));
    // Both ends of the period count in Abre, so today and the seven days before it make eight
    // calendar days.
    DTP1->SetDate(QDate::currentDate().addDays(-7));
    DTP2->SetDate(QDate::currentDate());
    g->addWidget(DTP1, linha, 1);
    g->addWidget(DTP2, linha, 2);
    btSelecionar = new TButton(filtro);
    btSelecionar->SetName(QStringLiteral("btSelecionar"));
    btSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    btSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    g->addWidget(btSelecionar, linha, 4);
    v->addWidget(filtro);

    std::vector<std::pair<const char *, const char *>> colunas;
    for (const TColunaBuscaBalcao &c : ColunasBalcao)
        colunas.emplace_back(c.campo, c.titulo);
    // The grid must keep the order of ColunasBalcao, because the column indexes used later point
    // into that table.
    MontaGrade(v, colunas);

    // A representative without the right to see other sellers' sales: only his own.
    const bool representante = ExisteRegistroSQL(
        QStringLiteral("select rcaparcod from rca where rcaparcod=:0"), Sessao.CodigoUsuario);
    if (representante &&
        !ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoVisualizarVendaDeTerceiros)) {
        // The restriction works through the ordinary seller filter: Abre reads this text like a
        // typed code. Read-only edit and disabled button keep the user from changing it.
        EditRca->SetText(QString::number(Sessao.CodigoUsuario));
        // Setting the text by code does not pass through OnExit, so the lookup is run here to fill
        // in the seller's name.
        if (auto *lookup = EditRca->findChild<TCriadorLookup *>())
            lookup->Executar(EditRca);
        EditRca->SetReadOnly(true);
        bbRca->SetEnabled(false);
    }
    // The first search waits for the window to show; by then the default period and a
    // representative's fixed code are in place.
    OnShow = [this](QObject *) {
        Application().FlashTaskbar(this);
        Selecionar();
    };
    OnKeyPress = [this](QObject *, QChar &k) {
        // Enter moves to the next control except in the grid, which keeps the key for itself.
        if (ActiveControl() != DBGridB)
            EnterComoTab(this, k);
    };
}

TFormPVBalcaoBusca::~TFormPVBalcaoBusca() = default;

// Wires a code edit, its list button and its descriptions to one lookup. The handlers look the
// lookup up among the edit's children when they run, since it is created only at the end of this
// method.
void TFormPVBalcaoBusca::LigaCodigo(TEdit *codigo, const QList<QWidget *> &descricoes,
                                    TBitBtn *botao)
{
    codigo->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    codigo->OnExit = [codigo](QObject *) {
        RestauraCorControle(codigo);
        auto *lookup = codigo->findChild<TCriadorLookup *>();
        // Leaving the edit resolves the code, but not while a listing is open, nor when the edit
        // is blank.
        if (lookup && !ListagemAberta && !codigo->Text().trimmed().isEmpty())
            lookup->Executar(codigo);
    };
    botao->OnClick = [codigo, botao](QObject *) {
        // The same lookup as on exit, but with the button as sender instead of the edit.
        if (auto *lookup = codigo->findChild<TCriadorLookup *>())
            lookup->Executar(botao);
    };
    TCriadorLookup::Create(codigo, descricoes, botao,
                           [this](QObject *s, int t, QString &q) { MontarSQLLookup(s, t, q); });
}

// Each entry holds the edit's name, the statement that finds one record by code, and the one that
// lists records by name pattern. In the loading's by-code statement the left join still finds a
// loading without a driver; in its listing the condition on pardes drops it, because a null name
// matches no pattern.
void TFormPVBalcaoBusca::MontarSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // The loading by its code (with its driver's name), never any loading.
    SQLLookupFiltro(sender, tipo, sql,
                    {
                        {"EditCli",
                         "Select pardes,parfan from par join cli on parcod = cliparcod and parcod "
                         "= :0 Order By "
                         "pardes",
                         "Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as "
                         "CNPJ from par join "
                         "cli on parcod = cliparcod where pardes like :0 Order By pardes"},
                        {"EditRca",
                         "Select pardes,parfan from par join rca on parcod = rcaparcod and parcod "
                         "= :0 Order By "
                         "pardes",
                         "Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as "
                         "CNPJ from par join "
                         "rca on parcod = rcaparcod where pardes like :0 Order By pardes"},
                        {"EditCar",
                         "Select pardes,parfan from car left join par on parcod = carmotparcod "
                         "where carcod = :0 "
                         "Order By pardes",
                         "Select carcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as "
                         "CNPJ from car left "
                         "join par on parcod = carmotparcod where pardes like :0 Order By pardes"},
                    });
}

// Plain search by the filters alone: -1 stands for no column and "%" matches every order number. A
// column search made before is forgotten along with its text in the status bar.
bool TFormPVBalcaoBusca::Selecionar()
{
    ColunaFiltro = -1;
    StatusBar1->Panels()[1].SetText(QString());
    return Abre(-1, QStringLiteral("%"));
}

// Runs the search with padrao as a LIKE pattern on the given column, or on the order number when
// coluna is negative. For a real column the value is upper-cased but the pattern is not, so the
// caller must pass it in capitals. Returns false only for an invalid filter code, leaving the
// previous result untouched.
bool TFormPVBalcaoBusca::Abre(int coluna, const QString &padrao)
{
    // The filter codes: digits only, anything else refused before the statement is built.
    int codigos[4] = {0, 0, 0, 0};
    // edits, codigos and colunasCodigo further down share the same index; a filter added to one
    // must be added to all three at the same position.
    TEdit *edits[4] = {EditCli, EditRca, EditCar, EditNota};
    for (int i = 0; i < 4; ++i) {
        const QString texto = edits[i]->Text().trimmed();
        if (texto.isEmpty())
            continue;
        bool ok = false;
        // The conversion also fails beyond the int range, so 3000000000 is refused with the same
        // message although it is all digits.
        codigos[i] = texto.toInt(&ok);
        if (!ok) {
            MostraMensagem(QStringLiteral("'") + texto +
                               QStringLiteral("' não é um número válido."),
                           MENS_ADVERTENCIA);
            if (edits[i]->CanFocus())
                edits[i]->SetFocus();
            return false;
        }
    }
    // A value's position in this list is its placeholder number. The pattern is :0, the two dates
    // become :1 and :2, and the first filled code gets :3.
    QList<Variant> valores{Variant(padrao)};
    auto parametro = [&valores](const Variant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    // Goes into the statement twice, in the where and in the order by, which is possible because
    // it holds no parameter.
    const QString expressao = coluna < 0 ? QStringLiteral("pvcod") : ExpressaoBalcao(coluna);
    QStringList l;
    l << QStringLiteral("select  pvcod, pvempparcod, par2.pardes as Cliente, par2.parfan as "
                        "Fantasia, par1.pardes as RCA, pvvltotal,");
    l << QStringLiteral("        ") + ExpressaoAtendido + QStringLiteral(" as pvvltotalate,");
    l << QStringLiteral("        ") + ExpressaoPosicao + QStringLiteral(" as pvsta,");
    l << QStringLiteral("        pvcadhorario,locdes as Localidade, mundes as Cidade, munufsigla "
                        "as uf, tctdoc as Cob, ");
    l << QStringLiteral("        plpgdes as PlPg,");
    l << QStringLiteral(
        "        cast(opnftopnfcod||'-'||opnfcod||'-'||opnfesp as varchar) as opnf");
    l << QStringLiteral("from pv");
    l << QStringLiteral("     left join opnf on pvopnfcod=opnfcod");
    l << QStringLiteral("     left join par as par1 on (pvrcaparcod=par1.parcod)");
    l << QStringLiteral("     left join par as par2 on (pvcliparcod=par2.parcod)");
    l << QStringLiteral("     left join cli on pvcliparcod=cliparcod");
    l << QStringLiteral("     left join mun on muncod = climuncodent");
    l << QStringLiteral("     left join loc on cliloccod=loccod");
    l << QStringLiteral("     left join tc on pvtccod=tccod");
    l << QStringLiteral("     left join plpg on pvplpgcod=plpgcod");
    // Joined only so that the invoice filter can test nfnum; the left join keeps orders that have
    // no invoice.
    l << QStringLiteral("     left join nf on nfpvcod = pvcod and nfempparcod = pvempparcod");
    // The cast lets LIKE work on numbers and dates as well: on the order number, "12%" finds 12,
    // 120 and 1234.
    if (coluna < 0)
        l << QStringLiteral("where cast(pvcod as varchar(254)) like :0 and ");
    else
        l << QStringLiteral("where UPPER(cast(") + expressao +
                 QStringLiteral(" as varchar(254))) LIKE :0 and ");
    l << QStringLiteral("      pvcanal in ('BL','BR')");
    // An order that was started but has no value yet stays out of the list.
    l << QStringLiteral("      and pvvltotal > 0");
    // Numbered in the order they appear.
    const QString inicio = parametro(Variant(DTP1->Date()));
    const QString fim = parametro(Variant(DTP2->Date()));
    // Casting the timestamp to a date includes the whole last day, not just its midnight.
    l << QStringLiteral("and (Cast(pvcadhorario as date) between cast(%1 as date) and cast(%2 "
                        "as date))")
             .arg(inicio, fim);
    // The first entry keeps the IN list valid when no box is ticked. With "Venda" and "No Caixa"
    // ticked it reads ('00','AA','MT').
    QStringList status{QStringLiteral("'00'")};
    for (const auto &[caixa, sta] : std::initializer_list<std::pair<TCheckBox *, const char *>>{
             {cbAP, "'AP'"}, {cbAA, "'AA'"}, {cbMP, "'MP'"}, {cbMT, "'MT'"}, {cbFT, "'FT'"}})
        if (caixa->Checked())
            status << QString::fromLatin1(sta);
    // In the where clause pvsta is still the stored code; the translated text exists only in the
    // select list.
    l << QStringLiteral("and pvsta in (") + status.join(QLatin1Char(',')) + QStringLiteral(")");
    if (cbBloq->Checked())
        l << QStringLiteral(" and pvbloq = 'S' ");
    const char *colunasCodigo[4] = {"pvcliparcod", "pvrcaparcod", "pvcarcod", "nfnum"};
    // Tests the text and not the number, so a typed 0 filters on code 0 while a blank edit filters
    // nothing. Client 15 alone adds "pvcliparcod = :3".
    for (int i = 0; i < 4; ++i)
        if (!edits[i]->Text().trimmed().isEmpty())
            l << QStringLiteral(" and %1 = %2")
                     .arg(QString::fromLatin1(colunasCodigo[i]), parametro(Variant(codigos[i])));
    QStringList operacoes{QStringLiteral("'00'")};
    for (const auto &[caixa, sta] : std::initializer_list<std::pair<TCheckBox *, const char *>>{
             {CBG, "'G'"}, {CBGC, "'GC'"}, {CBC, "'C'"}})
        if (caixa->Checked())
            operacoes << QString::fromLatin1(sta);
    // An order with no operation, null or 0, passes whatever is ticked; the others need their
    // opnfsta in the list.
    l << QStringLiteral("and case when pvopnfcod > 0 then opnfsta in (") +
             operacoes.join(QLatin1Char(',')) + QStringLiteral(") else true end ");
    // Only the representative's own orders when the user's company hides the others'.
    const bool ocultaOutros =
        RetornaValorSQL(QStringLiteral("select confvenvispedoutven from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("N");
    // The representative check runs only when the company hides other sellers' orders. This
    // condition adds to the seller filter, so a different seller chosen there leaves the list
    // empty.
    if (ocultaOutros &&
        RetornaValorSQL(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"),
                        Sessao.CodigoUsuario)
                .AsInteger() != 0)
        l << QStringLiteral("and pvrcaparcod = ") + parametro(Variant(Sessao.CodigoUsuario));
    // Sorts by the uncast expression, so numbers order as numbers: order 1000 comes before 999.
    l << QStringLiteral("order by ") + expressao + QStringLiteral(" desc");

    QueryLoc->Close();
    QueryLoc->SQL().SetText(l.join(QLatin1Char('\n')));
    // Binds by position, which holds only while each placeholder appears once and in ascending
    // order in the text.
    for (int i = 0; i < valores.size(); ++i)
        QueryLoc->Params()[i].SetValue(valores[i]);
    QueryLoc->Open();
    MostraColuna();
    return true;
}

int TFormPVBalcaoBusca::NumeroColunas() const
{
    return NumeroColunasBalcao;
}

QString TFormPVBalcaoBusca::TituloColuna(int coluna) const
{
    // Titles such as "Número" carry accents and need UTF-8 decoding; the SQL pieces are plain
    // ASCII, so fromLatin1 is enough for them.
    return QString::fromUtf8(ColunasBalcao[qBound(0, coluna, NumeroColunasBalcao - 1)].titulo);
}

bool TFormPVBalcaoBusca::ColunaTexto(int coluna) const
{
    return ColunasBalcao[qBound(0, coluna, NumeroColunasBalcao - 1)].texto;
}

// Text typed for one column must not carry over to another. The comparison relies on ColunaFiltro
// still holding the previous column, which AbrePorColuna replaces afterwards.
void TFormPVBalcaoBusca::TrocaColunaDigitada(int coluna)
{
    if (ColunaFiltro != coluna)
        StatusBar1->Panels()[1].SetText(QString());
}

void TFormPVBalcaoBusca::AbrePorColuna(int coluna, const QString &padrao)
{
    // Set before the search and kept even when Abre refuses a filter code.
    ColunaFiltro = coluna;
    Abre(coluna, padrao);
}

// Takes the current row. Without an open result or a row it does nothing and the window stays
// open.
void TFormPVBalcaoBusca::Escolher()
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return;
    const int pvcod = QueryLoc->FieldByName(QStringLiteral("pvcod")).AsInteger();
    const int empresa = QueryLoc->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    if (Pedido) {
        // The caller's dataset must take the order code as its first parameter and the company as
        // its second. Both are needed, since orders are identified by company and code together.
        Pedido->Close();
        Pedido->Params()[0].SetAsInteger(pvcod);
        Pedido->Params()[1].SetAsInteger(empresa);
        Pedido->Open();
    }
    SetModalResult(mrOk);
}

TColor TFormPVBalcaoBusca::CorLinha() const
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return clBlack;
    // pvsta here is the translated text from ExpressaoPosicao, not the stored code, so the keys
    // are the display words.
    return CorDoTexto(QueryLoc->FieldByName(QStringLiteral("pvsta")).AsString(),
                      {{"ORÇAMENTO", TColor(128)},
                       {"VENDA", TColor(8421376)},
                       {"SEPARANDO", TColor(33023)},
                       {"NO CAIXA", TColor(32768)},
                       {"FATURADO", TColor(8421504)}});
}
