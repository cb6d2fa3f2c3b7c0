/*
 * Lets the user find a basic-basket order and hand it back to the opener. The constructor builds
 * the filter boxes and the grid, and a change in a filter starts a new search. MontarSQLBusca
 * turns the filters into one select with named parameters, opened through AbreBusca. A double
 * click reloads QueryPV, when there is one, with the chosen order and closes the window. The
 * select replaces the status code in pvsta with a display text, and the row colours are looked up
 * by that text, so the two lists of texts must stay equal.
 */
#include "sales_queries/basket/FormPVCBBusca.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "sales_queries/UtilTelasConsulta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace {

// Orange (red 255, green 128).
constexpr TColor CorSeparando = TColor(0x0080FF);

} // namespace

TFormPVCBBusca::TFormPVCBBusca(QWidget *parent) : TFormBuscaCesta(parent)
{
    setObjectName(QStringLiteral("FormPVCBBusca"));
    SetCaption(QStringLiteral("Busca - v13.11.05.1"));
    resize(1000, 540);
    SetKeyPreview(true);

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    auto *grade = new QGridLayout(filtros);
    grade->setContentsMargins(6, 4, 6, 4);
    auto caixa = [filtros](const char *nome, const char *texto, bool marcada) {
        return CheckConsulta(filtros, nome, QString::fromUtf8(texto), marcada);
    };
    cbAP = caixa("cbAP", "Orçamento", false);
    cbAA = caixa("cbAA", "Venda", true);
    cbMP = caixa("cbMP", "Separando", true);
    cbMT = caixa("cbMT", "No Caixa", true);
    cbFT = caixa("cbFT", "Faturado", false);
    auto *status = new QHBoxLayout;
    // The click handlers are attached after the boxes have received their initial ticks, so
    // setting those ticks starts no search. A search at this point would read filter edits that
    // are not created yet.
    for (TCheckBox *c : {cbAP, cbAA, cbMP, cbMT, cbFT}) {
        status->addWidget(c);
        c->OnClick = [this](QObject *) { Selecionar(); };
    }
    status->addStretch(1);
    grade->addLayout(status, 0, 1, 1, 4);
    auto sql = [this](QObject *s, int tipo, QString &q) { MontarSQLLookup(s, tipo, q); };
    auto rebusca = [this] { Selecionar(); };
    EditDev =
        CriaFiltroCodigo(filtros, grade, 1, "Cliente", "EditDev", bbDev, "bbDev",
                         {&EditDevDes, &EditDevFan}, {"EditDevDes", "EditDevFan"}, sql, rebusca);
    EditRca = CriaFiltroCodigo(filtros, grade, 2, "Vendedor", "EditRca", bbRCA, "bbRCA",
                               {&EditRcaDes}, {"EditRcaDes"}, sql, rebusca);
    EditCarCod = CriaFiltroCodigo(filtros, grade, 3, "Carregamento", "EditCarCod", bbCar, "bbCar",
                                  {&EditCarMotDes}, {"EditCarMotDes"}, sql, rebusca);
    // The invoice number has no lookup behind it, so this edit is built by hand and wires its own
    // digit filter and its own search on leaving the field.
    EditNota = new TEdit(filtros);
    EditNota->SetName(QStringLiteral("EditNota"));
    EditNota->setMaximumWidth(80);
    grade->addWidget(new TLabel(QStringLiteral("Nota"), filtros), 4, 0);
    grade->addWidget(EditNota, 4, 1);
    EditNota->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    EditNota->OnExit = [this](QObject *) { Selecionar(); };
    grade->setColumnStretch(3, 1);
    Layout()->insertWidget(0, filtros);

    // The field names must match the output names of the select in MontarSQLBusca, letter case
    // aside. A column renamed there has to be renamed here too.
    CriaColunas({{"pvcod", "Número", 60},
                 {"pvempparcod", "Filial", 40},
                 {"pvcadhorario", "Dt.Lan", 120},
                 {"cliente", "Cliente", 200},
                 {"pvvltotal", "Total", 75},
                 {"pvvltotalate", "Vl.Atendido", 75},
                 {"cob", "Cob", 50},
                 {"plpg", "Pl.Pg", 90},
                 {"pvsta", "Posição", 80},
                 {"fantasia", "Fantasia", 130},
                 {"rca", "Vendedor", 130},
                 {"localidade", "Localidade", 110},
                 {"cidade", "Cidade", 110},
                 {"uf", "UF", 30}});
    // Both money fields show two decimals and grouped thousands, and a zero shows its decimals as
    // well.
    for (const char *valor : {"pvvltotal", "pvvltotalate"})
        QueryLoc->AddField(QString::fromLatin1(valor), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));

    LigaExibicaoSelecionando();
}

TFormPVCBBusca::~TFormPVCBBusca() = default;

void TFormPVCBBusca::MontarSQLBusca(const QString &padrao)
{
    // Each name in this list must have its placeholder in the text, so a condition and its value
    // are added together below. The pattern for :0 travels apart, as padrao.
    QList<QPair<QString, Variant>> valores{
        {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}};
    QStringList l;
    // The order number is compared as text, so a pattern such as 12% finds 12, 120 and 1234. The
    // inner joins drop an order whose client, town, locality, collection type or payment plan has
    // no row, while the left join on nf keeps orders without an invoice; an order matching two
    // invoices appears twice. pvvltotalate sums quantity times price over the items: 3 at 10.00
    // and 2 at 5.50 give 41.00, and an order without items gives null.
    l << QStringLiteral("select pvcod,pvempparcod,par2.pardes as Cliente,par2.parfan as Fantasia,")
      << QStringLiteral("       par1.pardes as RCA,pvvltotal,")
      << QStringLiteral("       (select sum(pviqtdeatecar*pvivlven) from pvi where "
                        "pvipvempparcod=pvempparcod and pvipvcod=pvcod) as pvvltotalate,")
      << QStringLiteral("       (case")
      << QStringLiteral("              when pvsta='AP' then 'ORÇAMENTO'")
      << QStringLiteral("              when pvsta='AA' then 'VENDA'")
      << QStringLiteral("              when pvsta='MP' then 'SEPARANDO'")
      << QStringLiteral("              when pvsta='MT' then 'NO CAIXA'")
      << QStringLiteral("              when pvsta='FT' then 'FATURADO'")
      << QStringLiteral("              else pvsta") << QStringLiteral("       end) as pvsta,")
      << QStringLiteral("       pvcadhorario,locdes as Localidade,mundes as Cidade,")
      << QStringLiteral("       munufsigla as uf,tctdoc as Cob,plpgdes as PlPg")
      << QStringLiteral("from pv")
      << QStringLiteral("     join par as par1 on (pvrcaparcod=par1.parcod)")
      << QStringLiteral("     join par as par2 on (pvcliparcod=par2.parcod)")
      << QStringLiteral("     join cli on pvcliparcod=cliparcod")
      << QStringLiteral("     join mun on muncod = climuncodent")
      << QStringLiteral("     join loc on cliloccod=loccod")
      << QStringLiteral("     join tc on pvtccod=tccod")
      << QStringLiteral("     join plpg on pvplpgcod=plpgcod")
      << QStringLiteral("     left join nf on nfpvcod = pvcod ")
      << QStringLiteral("where cast(pvcod as varchar(254)) like :0 and ")
      << QStringLiteral("      pvcanal in ('BL','BR') and             ")
      << QStringLiteral("      pvempparcod = :empresa");
    // The status boxes: '00' keeps the list valid with none ticked (nothing is found).
    QStringList status{QStringLiteral("'00'")};
    // The codes are fixed literals, so they can be joined into the text. With the initial ticks
    // the list becomes '00','AA','MP','MT'.
    for (const auto &[c, sta] :
         {std::pair{cbAP, "'AP'"}, std::pair{cbAA, "'AA'"}, std::pair{cbMP, "'MP'"},
          std::pair{cbMT, "'MT'"}, std::pair{cbFT, "'FT'"}})
        if (c->Checked())
            status << QString::fromLatin1(sta);
    l << QStringLiteral("and pvsta in (") + status.join(u',') + u')';
    // The column name doubles as the parameter name: client 37 adds "pvcliparcod = :pvcliparcod"
    // with the value 37. A blank edit adds no condition. A filter on nfnum also removes orders
    // without an invoice, because their nfnum is null after the left join.
    for (const auto &[edit, coluna] :
         {std::pair{EditDev, "pvcliparcod"}, std::pair{EditRca, "pvrcaparcod"},
          std::pair{EditCarCod, "pvcarcod"}, std::pair{EditNota, "nfnum"}}) {
        const int codigo = CodigoFiltro(edit);
        if (edit->Text().trimmed().isEmpty())
            continue;
        const QString nome = QString::fromLatin1(coluna);
        l << QStringLiteral(" and ") + nome + QStringLiteral(" = :") + nome;
        valores << qMakePair(nome, Variant(codigo));
    }
    // A representative who may not see other representatives' orders sees his own only.
    if (RetornaValorSQL(QStringLiteral("select confvenvispedoutven from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
                .AsString() == QLatin1String("N") &&
        ExisteRegistroSQL(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"),
                          Sessao.CodigoUsuario)) {
        // This adds to the filter typed in EditRca instead of replacing it, so choosing another
        // representative finds nothing. It needs both the company setting 'N' and a user code that
        // exists in rca; other users are not narrowed.
        l << QStringLiteral("and pvrcaparcod = :usuario");
        valores << qMakePair(QStringLiteral("usuario"), Variant(Sessao.CodigoUsuario));
    }
    l << QStringLiteral("order by pvcod desc");
    AbreBusca(l.join(u'\n'), valores, padrao);
    // A new statement searches on the order number again.
    ColunaBuscaAtual = 0;
}

// QueryPV is optional. When present, its statement must take the order code as its first parameter
// and the company as its second, since they are set by position. Without it the chosen row can
// still be read, because QueryLoc stays open here.
void TFormPVCBBusca::DBGridBDblClick(QObject *)
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return;
    if (QueryPV) {
        // The dataset is closed before its parameters change and opened again afterwards, so that
        // it fetches the chosen order.
        QueryPV->Close();
        QueryPV->Params()[0].SetAsInteger(
            QueryLoc->FieldByName(QStringLiteral("pvcod")).AsInteger());
        QueryPV->Params()[1].SetAsInteger(
            QueryLoc->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
        QueryPV->Open();
    }
    // Set before the window closes, in the modal and the non-modal case alike, to mark that a row
    // was chosen.
    Selecionado = true;
    if (IsModal())
        SetModalResult(mrOk);
    else
        Close();
}

// Closing QueryLoc first leaves no current row, and both the double click and the cell drawing
// test for that before reading a field.
void TFormPVCBBusca::Cancela()
{
    QueryLoc->Close();
    TFormBuscaCesta::Cancela();
}

// The control may be the edit or its button. Kind 1 finds one party or loading by its code, and
// kind 2 lists those whose name matches the pattern. Another kind or an unknown control leaves sql
// unchanged.
void TFormPVCBBusca::MontarSQLLookup(QObject *controle, int tipo, QString &sql) const
{
    if (tipo != 1 && tipo != 2)
        return;
    // Clients and representatives: parties of that role.
    auto parceiros = [tipo](const QString &papel) {
        // For kind 1 the code condition continues the ON clause that ends papel. That filters
        // correctly because the join is an inner one; with a left join every party would come
        // back.
        return tipo == 1 ? QStringLiteral("select pardes, parfan from par join ") + papel +
                               QStringLiteral(" and parcod = :0 order by pardes")
                         : QStringLiteral("select parcod, pardes as Descrição, parfan as "
                                          "Fantasia, parcnpjcpf as CNPJ from par join ") +
                               papel + QStringLiteral(" where pardes like :0 order by pardes");
    };
    // A loading is described by the party in carmotparcod. The left join lets a search by code
    // find a loading without one, but the listing leaves it out, since a null name matches no
    // pattern.
    if (controle == EditDev || controle == bbDev)
        sql = parceiros(QStringLiteral("cli on parcod = cliparcod"));
    else if (controle == EditRca || controle == bbRCA)
        sql = parceiros(QStringLiteral("rca on parcod = rcaparcod"));
    else if (controle == EditCarCod || controle == bbCar)
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from car left join par on parcod = "
                                         "carmotparcod where carcod = :0 order by pardes")
                        : QStringLiteral("select carcod, pardes as Descrição, parfan as Fantasia, "
                                         "parcnpjcpf as CNPJ from car left join par on parcod = "
                                         "carmotparcod where pardes like :0 order by pardes");
}

// The comparison is exact, accents and capitals included. A text outside the table gives clNone,
// which DesenhaCelula takes as no colouring.
TColor TFormPVCBBusca::CorStatus(const QString &status)
{
    static const std::pair<const char16_t *, TColor> cores[] = {{u"ORÇAMENTO", clMaroon},
                                                                {u"VENDA", clTeal},
                                                                {u"SEPARANDO", CorSeparando},
                                                                {u"NO CAIXA", clGreen},
                                                                {u"FATURADO", clGray}};
    for (const auto &[texto, cor] : cores)
        if (status == QStringView(texto))
            return cor;
    return clNone;
}

// The colour comes from the status of the record QueryLoc stands on and not from the column being
// drawn, so all cells of a row share it.
void TFormPVCBBusca::DesenhaCelula(const QRect &rect, int, TColumn *coluna, TGridDrawState estado)
{
    if (!coluna || !coluna->Field() || !QueryLoc->Active() || QueryLoc->IsEmpty())
        return;
    const TColor cor = CorStatus(QueryLoc->FieldByName(QStringLiteral("pvsta")).AsString());
    if (cor == clNone)
        return;
    // A selected cell in white.
    DesenhaCelulaGrid(DBGridB, estado.testFlag(gdSelected) ? clWhite : cor, rect, this, estado,
                      coluna);
}
