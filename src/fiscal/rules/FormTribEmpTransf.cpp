/*
 * Edits which operations are used for transfers from one company to another, as a list of origins
 * with the destinations of the current one below it. DefinicaoTribEmpTransf hands the base form
 * its statements, columns and lookups. Opening the origins leads to QMestreAfterScroll, which
 * reloads the destinations. A posted row passes through QTribUFBeforePost, and
 * GravaLinhaTributacao builds the statements that replace the rule of that origin and destination.
 * A row in edit is posted before either query is reopened.
 */
#include "fiscal/rules/FormTribEmpTransf.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Label.h"

#include <QLayout>

QPointer<TFormTribEmpTransf> FormTribEmpTransf;

namespace {

// The code and description fields of the three operations.
const char *const Operacoes[][2] = {{"princ_opnfcod", "princ_opnfdes"},
                                    {"alt_opnfcod", "alt_opnfdes"},
                                    {"alt2_opnfcod", "alt2_opnfdes"}};

// The active exit transfer operations the origin company (:1) uses in its invoice layouts.
const QString OperacoesOrigem = QStringLiteral(
    " and exists (select 1 from eol where eolopnfcod = opnfcod and eolempparcod = :1) and "
    "opnfsit = 'A' and opnfnat='S' and opnftopnfcod = 'TF' ");

// The column positions used below count from zero in ColunasRegras, so inserting or moving a
// column there means adjusting ColunaGrupoGrade, ColunasEditaveis and the lookup loop together.
TDefinicaoTributacao DefinicaoTribEmpTransf()
{
    TDefinicaoTributacao d;
    d.NomeForm = "FormTribEmpTransf";
    d.Caption = "Tributação de Transferência entre Filiais";
    d.Titulo = "TRIBUTAÇÃO DE TRANSFERÊNCIA ENTRE FILIAIS [v15.08.27.01]";
    d.Tabela = "tribtransf";
    d.ColunaGrupo = "tribtransfprincopnfcod";
    d.ColunaMestre = "parcod";
    d.ChaveFiltro = "dest_parcod";
    // Only active companies are offered as origin. parcod must stay the first column, because
    // QMestreAfterScroll and ParametrosLookupGrade read it as Fields(0).
    d.SQLMestre = QStringLiteral("select parcod, parfan, pardes from par join emp on empparcod = "
                                 "parcod where parsit = 'A' order by parcod");
    d.CamposMestre = {QStringLiteral("parcod"), QStringLiteral("Código"),
                      QStringLiteral("parfan"), QStringLiteral("Fantasia"),
                      QStringLiteral("pardes"), QStringLiteral("Razão")};
    // Every other company, active or not, as destination of the origin (:origem): "MATRIZ"
    // its head office, "FILIAL" its branch or a branch of the same head office.
    d.SQLRegras = QStringLiteral(
        "select o.parcod as orig_parcod, cast(o.parfan as varchar(120)) as orig_parfan, "
        "d.dest_parcod, d.dest_parfan, d.dest_matriz, cast(case when oe.empmatrizempparcod = "
        "d.dest_parcod then 'MATRIZ' when d.dest_matriz = oe.empparcod or oe.empmatrizempparcod "
        "= d.dest_matriz then 'FILIAL' else '' end as varchar(6)) as tipo, "
        "tribtransfprincopnfcod as princ_opnfcod, cast(op.opnfdes as varchar(40)) as "
        "princ_opnfdes, tribtransfalternopnfcod as alt_opnfcod, cast(oa.opnfdes as varchar(40)) "
        "as alt_opnfdes, tribtransfalter2nopnfcod as alt2_opnfcod, cast(oa2.opnfdes as "
        "varchar(40)) as alt2_opnfdes, cast(case when op.opnfcod is null then 'N' else 'S' end "
        "as varchar(1)) as presente from emp oe join par o on o.parcod = oe.empparcod join "
        "(select empparcod as dest_parcod, cast(parfan as varchar(120)) as dest_parfan, "
        "empmatrizempparcod as dest_matriz from emp join par on parcod = empparcod) d on "
        "d.dest_parcod <> oe.empparcod left join tribtransf on tribtransforigempparcod = "
        "oe.empparcod and tribtransfdestempparcod = d.dest_parcod left join opnf op on "
        "op.opnfcod = tribtransfprincopnfcod left join opnf oa on oa.opnfcod = "
        "tribtransfalternopnfcod left join opnf oa2 on oa2.opnfcod = tribtransfalter2nopnfcod "
        "where o.parcod = :origem order by orig_parcod, tipo desc, dest_parcod");
    d.ColunasRegras = {{"dest_parcod", "Destino", 60},
                       {"dest_parfan", "Fantasia", 180},
                       {"princ_opnfcod", "Op. Princ. Cod", 90},
                       {"princ_opnfdes", "Op. Princ. Des.", 160},
                       {"alt_opnfcod", "Op. Alt. Cod", 80},
                       {"alt_opnfdes", "Op. Alt. Des", 160},
                       {"alt2_opnfcod", "2 Op. Alt. Cod", 90},
                       {"alt2_opnfdes", "2 Op. Alt. Des", 160},
                       {"tipo", "Tipo", 60}};
    d.ColunaGrupoGrade = 2;
    // The three operation codes; their descriptions at 3, 5 and 7 are filled by the lookups.
    d.ColunasEditaveis = {2, 4, 6};
    // One lookup per operation, on its code column: i = 1 gives column 2 + 2 * 1 = 4, alt_opnfcod,
    // and fills alt_opnfdes. The code is cast to text in the listing because Like compares text
    // patterns. OperacoesOrigem ends in a blank, which keeps "order by" apart from the condition
    // before it.
    for (int i = 0; i < 3; ++i)
        d.LookupsGrade << TDefinicaoTributacao::LookupGrade{
            2 + 2 * i, Operacoes[i][1],
            QStringLiteral("Select opnfdes from opnf where opnfcod = :0") + OperacoesOrigem,
            QStringLiteral("Select opnfcod as Código,opnfdes as Descrição from opnf where "
                           "cast(opnfcod as varchar(254)) Like :0") +
                OperacoesOrigem + QStringLiteral("order by opnfcod")};
    // The destination alone identifies a row, since the query loads a single origin at a time.
    d.ChaveLinha = {QStringLiteral("dest_parcod")};
    d.TextoRepete =
        QStringLiteral("Tem certeza que deseja repetir os valores dessa empresa para as demais?");
    d.SemFiltros = true;
    d.SairNaEdicao = true;
    d.AlterarPorMestre = false;
    d.GravaAoPostar = true;
    return d;
}

// Zero counts as no operation just like null, so both are treated alike when a row is judged empty
// and when it is written.
bool CodigoVazio(const TField &f)
{
    return f.IsNull() || f.AsInteger() == 0;
}

} // namespace

TFormTribEmpTransf::TFormTribEmpTransf(QWidget *parent)
    : TFormTributacao(DefinicaoTribEmpTransf(), parent)
{
    DBGridMestre->SetName(QStringLiteral("DBGridEmp"));
    DBGridTribUF->SetName(QStringLiteral("DBGridEmpTransf"));
    LabelRegistros->setVisible(false);
    // The captions above the two grids.
    auto *layout = TabSheetResultado->layout();
    auto *origem = new TLabel(QStringLiteral("Empresa de Origem"), TabSheetResultado);
    origem->SetName(QStringLiteral("LabelOrigem"));
    auto *destino =
        new TLabel(QStringLiteral("Destino - Transferência entre Empresas"), TabSheetResultado);
    destino->SetName(QStringLiteral("LabelDestino"));
    // The captions can be placed only in a box layout; with another kind they stay children of the
    // tab but are not arranged.
    if (auto *v = qobject_cast<QBoxLayout *>(layout)) {
        v->insertWidget(0, origem);
        // The position is looked up after the first caption went in, because that insertion shifts
        // the grids. With the grids at 0 and 1, they move to 1 and 2, and this caption enters at
        // 2, right above the destinations.
        v->insertWidget(v->indexOf(DBGridTribUF), destino);
    }
    // There are no filters to fill in, so the lists open with the form. It comes after the grids
    // are renamed and the captions placed.
    tbBuscarClick(tbBuscar);
}

// Reopens the origins and then the destinations of the current one. The pending row is posted
// first, while the origin list is still the one it was edited under.
void TFormTribEmpTransf::tbBuscarClick(QObject *)
{
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    AbreComFiltros(QMestre, Definicao().SQLMestre, {});
    QMestreAfterScroll(*QMestre);
}

void TFormTribEmpTransf::QMestreAfterScroll(TDataSet &)
{
    // The row being edited is written under its own origin first.
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    if (!QMestre->Active())
        return;
    // Without an origin the query still opens, with -1 as the code, and shows no rows unless a
    // company has that code.
    AbreComFiltros(QTribUF, Definicao().SQLRegras,
                   {{QStringLiteral("origem"),
                     QMestre->IsEmpty() ? Variant(-1) : QMestre->Fields(0).Value()}});
    // Done after the rows are reopened, since the operations on offer depend on the origin now
    // selected.
    CriaLookupGrupo();
}

// Supplies the origin for the :1 in OperacoesOrigem, read from the current origin record at each
// call; -1 when there is none.
QList<Variant> TFormTribEmpTransf::ParametrosLookupGrade() const
{
    return {QMestre->Active() && !QMestre->IsEmpty() ? QMestre->Fields(0).Value() : Variant(-1)};
}

// True only if all three codes are empty: with null, 0 and 12 the third one makes it false. It
// reads the current row of QTribUF, the same one being posted.
bool TFormTribEmpTransf::OperacoesVazias() const
{
    for (const auto &op : Operacoes)
        if (!CodigoVazio(QTribUF->FieldByName(QString::fromLatin1(op[0]))))
            return false;
    return true;
}

// Replaces the base version without calling it: normalises the row, marks whether it holds a rule
// and then has it written.
void TFormTribEmpTransf::QTribUFBeforePost(TDataSet &d)
{
    // The row keeps the origin it was loaded for: a row posted because another origin was
    // chosen is written under its own.
    const bool vazias = OperacoesVazias();
    // Turns zero codes into null and drops the descriptions left beside them, so a row without
    // operations shows blank cells.
    if (vazias) {
        for (const auto &op : Operacoes) {
            d.FieldByName(QString::fromLatin1(op[0])).Clear();
            d.FieldByName(QString::fromLatin1(op[1])).Clear();
        }
    }
    d.FieldByName(QStringLiteral("presente"))
        .SetAsString(vazias ? QStringLiteral("N") : QStringLiteral("S"));
    // Comes last, so that the codes and the presente mark are already settled when the row is
    // written.
    GravaLinhaAoPostar();
}

// Adds to the batch the statements that replace the rule of one pair of companies: a delete and,
// if the row has an operation, an insert.
void TFormTribEmpTransf::GravaLinhaTributacao(TCommandBatch &lote)
{
    // Both codes come from the row and not from QMestre, which may already be on another origin
    // when the row is posted.
    const Variant origem = QTribUF->FieldByName(QStringLiteral("orig_parcod")).Value();
    const Variant destino = QTribUF->FieldByName(QStringLiteral("dest_parcod")).Value();
    // Added even for a row without operations: this is how clearing the three codes removes an
    // existing rule.
    lote.Add(QStringLiteral("delete from tribtransf where tribtransforigempparcod = :0 and "
                            "tribtransfdestempparcod =:1 "),
             VarArrayOf({origem, destino}));
    if (OperacoesVazias())
        return;
    // The order follows the placeholders of the insert: these five values are :0 to :4, and the
    // loop appends the three operations as :5 to :7. A user code that is not positive is written
    // as null.
    QList<Variant> valores = {
        Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null(),
        Variant(DataHoraServidor()),
        Variant(QStringLiteral("INSERINDO TRIBUTAÇÃO DE TRANSFERENCIA ENTRE FILIAIS")), origem,
        destino};
    // An empty operation is kept as none (NULL): the readers join the operations.
    for (const auto &op : Operacoes) {
        const TField &f = QTribUF->FieldByName(QString::fromLatin1(op[0]));
        // Codes 5, 0 and null, for example, are written as 5, NULL and NULL.
        valores << (CodigoVazio(f) ? Variant::Null() : f.Value());
    }
    // Another station's rule of the pair written meanwhile is replaced: the later save decides.
    lote.Add(QStringLiteral(
                 "insert into tribtransf (tribtransfcadusuparcod,tribtransfcadhorario,"
                 "tribtransfacao,tribtransforigempparcod,tribtransfdestempparcod,"
                 "tribtransfprincopnfcod,tribtransfalternopnfcod,tribtransfalter2nopnfcod) values "
                 "(:0,:1,:2,:3,:4,:5,:6,:7) on conflict (tribtransforigempparcod, "
                 "tribtransfdestempparcod) do update set tribtransfcadusuparcod = "
                 "excluded.tribtransfcadusuparcod, tribtransfcadhorario = "
                 "excluded.tribtransfcadhorario, tribtransfacao = excluded.tribtransfacao, "
                 "tribtransfprincopnfcod = excluded.tribtransfprincopnfcod, "
                 "tribtransfalternopnfcod = excluded.tribtransfalternopnfcod, "
                 "tribtransfalter2nopnfcod = excluded.tribtransfalter2nopnfcod"),
             VarArrayOf(valores));
}
