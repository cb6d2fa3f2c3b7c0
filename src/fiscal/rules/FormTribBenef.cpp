#include "fiscal/rules/FormTribBenef.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"

#include <QLayout>
#include <QVBoxLayout>

QPointer<TFormTribBenef> FormTribBenef;

namespace {

TDefinicaoTributacao DefinicaoTribBenef()
{
    TDefinicaoTributacao d;
    d.NomeForm = "FormTribBenef";
    d.Caption = "Tributação por Benefício";
    d.Titulo = "TRIBUTAÇÃO POR BENEFÍCIO  [V14.09.08.01]";
    d.Tabela = "tribbenef";
    d.ColunaGrupo = "tribbenefgtcod";
    d.ColunaMestre = "procod";
    // The regime tabs filter the rows of the current product locally.
    d.ChaveFiltro = "regtribcod";
    // Every company, whatever it stocks: its regime, its state and each price list's state,
    // times every benefit; "%1" the situation and group conditions, "%2" the rule conditions.
    d.SQLRegras = QStringLiteral(
        "select distinct regtribcod, regtribdes, mo.munufsigla as uforig, lpuf as ufdest, gtcod, "
        "gtdes, benefcod, benefdes, tribbenefprocod, cast(case when tribbenefufdest is not null "
        "then 'S' else 'N' end as varchar(1)) as presente, p.procod, cast('N' as varchar(1)) as "
        "alterado from regtrib join emp on empregtribcod = regtribcod join par on parcod = "
        "empparcod join mun mo on mo.muncod = parmuncod join lp on lpempparcod = empparcod join "
        "benef on true cross join (select cast(:produto as integer) as procod) p left join "
        "tribbenef on tribbenefregtribcod = regtribcod and tribbenefuforig = mo.munufsigla and "
        "tribbenefufdest = lpuf and tribbenefprocod = p.procod and tribbenefbenefcod = benefcod "
        "left join gt on gtcod = tribbenefgtcod where exists (select 1 from pro where pro.procod = "
        "p.procod) %1 %2 order by "
        "regtribcod, uforig, ufdest, benefdes");
    // Products stocked by a company with a regime, a municipality and a price list.
    d.SQLMestre = QStringLiteral(
        "select distinct procod, prodes from regtrib join emp on empregtribcod = regtribcod join "
        "est on estempparcod = empparcod join pro on procod = estprocod join depp on prodeppcod "
        "= deppcod left join scat on scatcod = proscatcod left join cat on catcod = procatcod "
        "left join secp on secpcod = prosecpcod left join fpe on fpeprocod = procod and "
        "fpeempparcod = estempparcod join par on parcod = empparcod join mun mo on mo.muncod = "
        "parmuncod join lp on lpempparcod = empparcod join benef on true left join tribbenef on "
        "tribbenefregtribcod = regtribcod and tribbenefuforig = mo.munufsigla and "
        "tribbenefufdest = lpuf and tribbenefbenefcod = benefcod and tribbenefprocod = procod "
        "left join gt on gtcod = tribbenefgtcod where 1=1 %1 order by procod");
    d.CamposMestre = {QStringLiteral("procod"), QStringLiteral("Codigo"), QStringLiteral("prodes"),
                      QStringLiteral("Descrição")};
    // The benefit is the row's own: its cells are read-only like the rest of the key.
    d.ColunasRegras = {
        {"regtribcod", "Cód Regime", 70}, {"regtribdes", "Regime de Tributação", 160},
        {"uforig", "Origem", 50},         {"ufdest", "Destino", 50},
        {"benefcod", "Cód Benef.", 70},   {"benefdes", "Beneficio", 200},
        {"gtcod", "Cód. Trib", 70},       {"gtdes", "Tributação", 200}};
    d.ColunaGrupoGrade = 6;
    d.ChaveExtra = {QStringLiteral("benefcod")};
    d.SQLExclusao = QStringLiteral(
        "delete from tribbenef where tribbenefregtribcod = :0 and tribbenefuforig =:1 and "
        "tribbenefufdest =:2 and tribbenefprocod = :3 and tribbenefbenefcod = :4");
    d.SQLInclusao = QStringLiteral(
        "insert into tribbenef (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, "
        "tribbenefprocod, tribbenefbenefcod, tribbenefgtcod) values (:0,:1,:2,:3,:4,:5) on "
        "conflict (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefprocod, "
        "tribbenefbenefcod) do update set tribbenefgtcod = excluded.tribbenefgtcod");
    d.SairNaEdicao = true;
    d.AlterarPorMestre = false;
    d.GravaAoPostar = true;
    return d;
}

} // namespace

TFormTribBenef::TFormTribBenef(QWidget *parent) : TFormTributacao(DefinicaoTribBenef(), parent)
{
    // The rule grid becomes the first of three, one per regime tab, over the same rows.
    PageControl2 = new TPageControl(TabSheetResultado);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    delete TabSheetResultado->layout()->replaceWidget(DBGridTribUF, PageControl2);
    const struct
    {
        const char *Aba, *Grade;
    } regimes[] = {{"1 - Lucro Real", "DBGridTribBenef_LR"},
                   {"2 - Lucro Presumido", "DBGridTribBenef_LP"},
                   {"3 - Simples Nacional", "DBGridTribBenef_SN"}};
    for (const auto &r : regimes) {
        TTabSheet *aba = PageControl2->AddPage(QString::fromUtf8(r.Aba));
        TDBGrid *g = GradesRegime.isEmpty() ? DBGridTribUF : NovaGradeRegras(aba, r.Grade);
        g->setParent(aba);
        g->SetName(QString::fromLatin1(r.Grade));
        (new QVBoxLayout(aba))->addWidget(g);
        aba->SetTabVisible(false);
        GradesRegime << g;
    }
    AlternaModoEdicao(false);
    PageControl2->OnChange = {this, &TFormTribBenef::PageControl2Change};

    // A tab for each regime the companies have; the lowest one active.
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select empregtribcod from emp order by empregtribcod"));
    q.Open();
    TTabSheet *primeira = nullptr;
    for (; !q.Eof(); q.Next()) {
        TTabSheet *aba = PageControl2->Pages(q.Fields(0).AsInteger() - 1);
        if (q.Fields(0).IsNull() || !aba)
            continue;
        aba->SetTabVisible(true);
        if (!primeira)
            primeira = aba;
    }
    if (primeira)
        PageControl2->SetActivePage(primeira);
    PageControl2Change(PageControl2);
}

void TFormTribBenef::tbBuscarClick(QObject *)
{
    QString produtos, regras, tributacao;
    QHash<QString, Variant> valores;
    MontaFiltros(produtos, regras, valores, &tributacao);
    // A row being edited is written under its own product before the list changes.
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    sqlRegras_ = Definicao().SQLRegras.arg(tributacao, regras);
    valores_ = valores;
    AbreComFiltros(QMestre, Definicao().SQLMestre.arg(produtos), valores);
    QMestreAfterScroll(*QMestre);
    MostraResultado();
}

void TFormTribBenef::QMestreAfterScroll(TDataSet &)
{
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    if (sqlRegras_.isEmpty() || !QMestre->Active())
        return;
    // One query per product: its combinations with every benefit.
    QHash<QString, Variant> valores = valores_;
    valores.insert(QStringLiteral("produto"),
                   QMestre->IsEmpty() ? Variant(-1)
                                      : QMestre->FieldByName(QStringLiteral("procod")).Value());
    AbreComFiltros(QTribUF, sqlRegras_, valores);
    CriaLookupGrupo();
    PageControl2Change(PageControl2);
}

void TFormTribBenef::QTribUFBeforePost(TDataSet &d)
{
    TFormTributacao::QTribUFBeforePost(d);
    const bool tem = d.FieldByName(QStringLiteral("presente")).AsString() == QLatin1String("S");
    TField &produto = d.FieldByName(QStringLiteral("tribbenefprocod"));
    if (tem)
        produto.SetValue(d.FieldByName(QStringLiteral("procod")).Value());
    else
        produto.Clear();
    // Written at once, the delete and the insert together: an error leaves the rule as it was
    // and the row in edit.
    GravaLinhaAoPostar();
}

void TFormTribBenef::PageControl2Change(QObject *)
{
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    const TTabSheet *aba = PageControl2->ActivePage();
    if (!aba)
        return;
    // The tab's regime is the first character of its caption.
    QTribUF->SetFilter(QStringLiteral("regtribcod = ") + aba->Caption().left(1));
    QTribUF->SetFiltered(true);
}
