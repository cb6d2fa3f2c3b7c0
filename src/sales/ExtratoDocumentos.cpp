/*
 * Builds the statement of a client's receivable titles from the query to the painted grid. The
 * variant passed as `qual` decides the columns selected, the joins, the conditions and the
 * parameters, and the grid columns and row colours then rely on those same choices. A caller opens
 * the SQL, declares the field formats, adds the columns and, if wanted, wires the painting;
 * MontaPaginaExtratoPedido does the visual part for the order screens. A column added for one
 * variant must therefore be kept in step in the query, the grid and the colour rule.
 */
#include "sales/ExtratoDocumentos.h"

#include "sales/ControlesPV.h"

#include "core/grids/GridCustomizado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QList>
#include <QStringList>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <utility>

// The text is assembled line by line, and a variant's column and the join that supplies it are
// added under the same condition. The client's summary comes from three grouped subqueries joined
// with left joins, so a client with no sale, payment or overdue title still lists his titles, with
// those values null.
QString SQLExtratoDocumentos(TExtratoDocumentos qual)
{
    const bool grupo = qual == TExtratoDocumentos::GrupoCliente;
    QStringList l;
    l << (grupo ? QStringLiteral("select cg_codigo,cg_descricao,parcod,pardes,")
                : QStringLiteral("select parcod,pardes,"));
    l << QStringLiteral("clidpcomp,cliducomp,maior_compra,maior_atraso,vencido,clibloq,");
    l << (grupo ? QStringLiteral("cast(clibloqobs as varchar(254)) as clibloqobs,")
                : QStringLiteral("clibloqobs,"));
    l << QStringLiteral("docdvenc,cast(docdlan as date) as docdlan,");
    // The wallet's description needs the carteiras join added further down under the same test;
    // one without the other breaks the statement.
    if (qual == TExtratoDocumentos::AnaliseCliente)
        l << QStringLiteral("cart_descricao,");
    l << QStringLiteral("docsta,tctdoc,docv,");
    // The due date is a timestamp: the delay counts whole days.
    l << QStringLiteral("case when cast(now() as date)-cast(docdvenc as date) > 0 then "
                        "cast(now() as date)-cast(docdvenc as date) else 0 end as atraso,");
    l << QStringLiteral("f_calc_juros(docempparcod,docdvenc,docv,'J') as juros,");
    l << QStringLiteral("f_calc_juros(docempparcod,docdvenc,docv,'M') as montante,");
    l << (qual == TExtratoDocumentos::PaginaPedido
              ? QStringLiteral("docbancod,docag,doccc,docavalistaparcod")
              : QStringLiteral("docbancod,docag,doccc"));
    l << QStringLiteral("from doc");
    l << QStringLiteral("join par on docdevparcod=parcod");
    l << QStringLiteral("join cli on docdevparcod=cliparcod");
    l << QStringLiteral("join tc on doctccod=tccod");
    if (grupo) {
        l << QStringLiteral("join cliente_grupo on cg_codigo = cli_cg_codigo");
        // conf supplies confdiasatraso for the group filter. Its company takes :0, which is why
        // the group is :1 here while the other variants have the client in :0.
        l << QStringLiteral("join conf on confempparcod = :0");
    }
    if (qual == TExtratoDocumentos::AnaliseCliente)
        l << QStringLiteral("left join carteiras on cart_codigo = doc_cart_codigo");
    l << QStringLiteral("left join (select nfparcod,max(nfvl) as maior_compra");
    l << QStringLiteral("from nf join opnf on opnftopnfcod='VE' and nfopnfcod=opnfcod where "
                        "nfsta<>'EX' and nfcod > 0");
    l << QStringLiteral("group by nfparcod) as mx_comp on docdevparcod=nfparcod");
    l << QStringLiteral("left join (select docdevparcod as dcclicod,");
    // Unpaid titles have no docdpag, so their difference is null and max ignores it. A title paid
    // on the 15th against a docdvenco of the 10th counts 5.
    l << QStringLiteral("max(cast(docdpag as date)-docdvenco) as maior_atraso");
    l << QStringLiteral("from doc where docsta<>'EX'");
    l << QStringLiteral("group by docdevparcod) as dc on dcclicod=docdevparcod");
    // This total is taken over the client's unpaid titles on its own terms and is not narrowed by
    // the status list of the outer query.
    l << QStringLiteral("left join (select docdevparcod as dvclicod,sum(docv) as vencido");
    l << QStringLiteral("from doc where docdpag is null and docdvenc<=cast(now() as date) and "
                        "docsta<>'EX'");
    l << QStringLiteral("group by docdevparcod) as dv on docdevparcod=dvclicod");
    if (qual == TExtratoDocumentos::PaginaPedido) {
        l << QStringLiteral("where docsta in ('LA','DD','DR','RE','EP','PT') and docdevparcod=:0");
    } else if (qual == TExtratoDocumentos::AtendimentoCliente) {
        l << QStringLiteral("where docsta in ('AC','AN','DD','DR','EP','LA','NE','PT','RE') and "
                            "doctipo in ('CRC','CRO') and docdevparcod=:0");
    } else {
        l << QStringLiteral("where docsta in ('AN','LA','DD','DR','RE','EP','PT')");
        // With confdiasatraso 3, a title due 3 days ago is listed and one due 2 days ago is not.
        l << (grupo ? QStringLiteral("and cg_codigo = :1 and (cast(now() as date) - "
                                     "cast(docdvenc as date)) >= confdiasatraso")
                    : QStringLiteral("and docdevparcod=:0"));
    }
    l << QStringLiteral("order by docdvenc");
    return l.join(QLatin1Char('\n'));
}

// The variant is not needed, because the fields declared here are selected by all four.
void DeclaraCamposExtrato(TQuery &consulta, TExtratoDocumentos)
{
    DeclaraCamposDinheiro(consulta, {"maior_compra", "vencido", "docv", "juros", "montante"});
    // The due date is a timestamp, and the format keeps its time of day off the screen.
    consulta.AddField(QStringLiteral("docdvenc"), ftDateTime)
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
}

// The columns appear in the order they are added, so the calls below are the layout from left to
// right.
void MontaColunasExtrato(TDBGrid &grade, TExtratoDocumentos qual)
{
    if (qual == TExtratoDocumentos::GrupoCliente) {
        AdicionaColunas(grade, {{"parcod", "Código"}, {"pardes", "Cliente"}});
        // Index 1 is the client's name only because the group's two columns are the first added to
        // a grid that starts without columns.
        grade.Columns()[1]->SetWidth(220);
    }
    AdicionaColunas(grade, {{"docdvenc", "D.Venc"}, {"docdlan", "D.Lan"}});
    if (qual == TExtratoDocumentos::AnaliseCliente)
        AdicionaColunas(grade, {{"cart_descricao", "Carteira"}});
    AdicionaColunas(grade, {{"docsta", "Sta"},
                            {"tctdoc", "COB"},
                            {"docv", "Valor"},
                            {"atraso", "Atraso"},
                            {"juros", "Juros"},
                            {"montante", "Vl+Juros"},
                            {"docbancod", "Banco"},
                            {"docag", "Ag"},
                            {"doccc", "C.Corr"}});
}

// Judges the row the dataset stands on. The guarantor's column is selected by the order page
// alone, so the variant must be tested before that field is looked up; for example, a title 4 days
// late is red, and with guarantor 9 on the order page it is purple.
TColor CorTituloExtrato(const TDataSet &extrato, TExtratoDocumentos qual)
{
    if (!extrato.Active() || extrato.IsEmpty())
        return clBlack;
    if (qual == TExtratoDocumentos::GrupoCliente)
        return extrato.FieldByName(QStringLiteral("clibloq")).AsString() == QLatin1String("S")
                   ? clRed
                   : clBlack;
    TColor cor = clBlack;
    if (extrato.FieldByName(QStringLiteral("atraso")).AsInteger() > 0)
        cor = clRed;
    // The guarantor's colour is applied last: an overdue guaranteed title is purple.
    if (qual == TExtratoDocumentos::PaginaPedido &&
        extrato.FieldByName(QStringLiteral("docavalistaparcod")).AsInteger() > 0)
        cor = clPurple;
    return cor;
}

void PintaTitulosExtrato(TDBGrid &grade, TExtratoDocumentos qual)
{
    TDBGrid *g = &grade;
    // The dataset is asked for at each paint and not captured, so the grid may change its source
    // after the wiring. With no dataset the handler draws nothing.
    grade.OnDrawColumnCell = {
        g, [g, qual](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            if (TDataSet *d = g->DataSet())
                DesenhaCelulaGrid(g, CorTituloExtrato(*d, qual), rect,
                                  qobject_cast<TForm *>(g->window()), estado, coluna);
        }};
}

TDBGrid *MontaPaginaExtratoPedido(QWidget *pagina, TDataSource *fonte,
                                  const QString &primeiraCompra, bool pinta, TColor corResumo)
{
    auto *v = new QVBoxLayout(pagina);
    auto *resumo = new QWidget(pagina);
    auto *g = new QGridLayout(resumo);
    int i = 0;
    // Each entry gives the edit's name, its field and its caption. The position in the list is
    // also the position on the page, five to a row.
    for (const auto &[nome, campo, rotulo] :
         std::initializer_list<std::tuple<const char *, const char *, QString>>{
             {"DBEditExtCod", "parcod", QStringLiteral("Código")},
             {"DBEditExtNome", "pardes", QStringLiteral("Cliente")},
             {"DBEditExtPriCompra", "clidpcomp", primeiraCompra},
             {"DBEditExtUltCompra", "cliducomp", QStringLiteral("Ult.Compra")},
             {"DBEditExtMaiorCompra", "maior_compra", QStringLiteral("Maior.Compra")},
             {"DBEditExtMaiorAtraso", "maior_atraso", QStringLiteral("Maior.Atraso")},
             {"DBEditExtVencido", "vencido", QStringLiteral("Vencido")},
             {"DBEditExtBloq", "clibloq", QStringLiteral("Bloq")},
             {"DBEditExtObsBloq", "clibloqobs", QStringLiteral("Obs.Bloq")}}) {
        auto *e = new TDBEdit(resumo);
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(campo));
        e->SetReadOnly(true);
        // clWindow stands for leaving the edit's colour alone, so it cannot be used to force that
        // colour.
        if (corResumo != clWindow)
            e->SetColor(corResumo);
        // Each row of edits takes two grid rows, caption above edit. Entry 6 falls at 6 / 5 * 2 =
        // 2 for its caption and 3 for its edit, both in column 1; the integer division must come
        // before the multiplication.
        g->addWidget(new TLabel(rotulo, resumo), i / 5 * 2, i % 5);
        g->addWidget(e, i / 5 * 2 + 1, i % 5);
        ++i;
    }
    v->addWidget(resumo);
    v->addWidget(new TLabel(QStringLiteral("Títulos Abertos"), pagina));
    TDBGrid *grade = CriaGradeLeitura(pagina, QStringLiteral("DBGridExt"), fonte);
    MontaColunasExtrato(*grade, TExtratoDocumentos::PaginaPedido);
    if (pinta)
        PintaTitulosExtrato(*grade, TExtratoDocumentos::PaginaPedido);
    v->addWidget(grade, 1);
    return grade;
}
