/*
 * Shows how a document and those sharing its titles changed over time, as four grids that feed one
 * another. AbreHistoricoDocumento stores the document code and shows the form, and FormShow opens
 * the list of titles. Scrolling a title loads its moments, and scrolling a moment loads the
 * documents as they stood before and after it. Each scroll handler closes the queries that depend
 * on it before it reloads them.
 */
#include "finance/receivables/FormHistDoc.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

#include <tuple>

QPointer<TFormHistDoc> FormHistDoc;

namespace {

using TColunasHistorico = std::initializer_list<std::tuple<const char *, const char *, int>>;

// The documents of every title linked to the screen's document (:doc) in the company (:empresa)
// with a status row at the moment (:momento, to the millisecond), with their status before
// that moment ("Antes") or at it, another status preferred to "LA" ("Depois").
QString SQLDocumentosMomento(bool antes, const QString &condicao)
{
    // Both subqueries compare against the full docsd of the row in i, not the truncated moment.
    // "Antes" takes the newest strictly earlier row and is null when the document has none.
    // "Depois" takes rows with exactly that docsd, where the case puts "LA" last: with "LA" and
    // "RN" saved together, "RN" gets 0, "LA" gets 1, and "RN" is returned.
    const QString status =
        antes ? QStringLiteral("(select h.docsdocsta from docs h where h.docsdoccod = d.doccod "
                               "and h.docsd < i.docsd order by h.docsd desc limit 1)")
              : QStringLiteral("(select h.docsdocsta from docs h where h.docsdoccod = d.doccod "
                               "and h.docsd = i.docsd order by h.docsd desc, case when "
                               "h.docsdocsta = 'LA' then 1 else 0 end limit 1)");
    // Truncation makes 10:15:30.123456 match a moment of 10:15:30.123, and distinct folds rows
    // that end up identical. The outer filter on x.status applies to "Antes" without a condition:
    // a null status fails the comparison too, so a document whose first status row is at this
    // moment is left out.
    return QStringLiteral("select * from (select distinct date_trunc('milliseconds', i.docsd) as "
                          "docsd, d.doccod, p.parcod, p.pardes, t.tccod, t.tcdes, d.docdvenc, "
                          "d.docv, ") +
           status +
           QStringLiteral(" as status from cde c join doc d on d.doccod = c.cdedoccod left join "
                          "par p on p.parcod = d.docdevparcod left join tc t on t.tccod = "
                          "d.doctccod join docs i on i.docsdoccod = d.doccod and "
                          "date_trunc('milliseconds', i.docsd) = :momento where c.cdecprpgcprcod "
                          "in (select cdecprpgcprcod from cde where cdedoccod = :doc) and "
                          "c.cdecprpgcprempparcod = :empresa") +
           condicao + QStringLiteral(") x") +
           (antes && condicao.isEmpty() ? QStringLiteral(" where x.status <> ''") : QString()) +
           QStringLiteral(" order by docsd, doccod");
}

} // namespace

TFormHistDoc::TFormHistDoc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormHistDoc"));
    SetCaption(QStringLiteral("Histórico do Documento"));
    SetKeyPreview(true);
    resize(760, 640);
    MontaTela();
}

TFormHistDoc::~TFormHistDoc() = default;

void TFormHistDoc::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    // The reference parameters let one lambda create the box, query, source and grid straight into
    // the form's members. The stretch of 1 given to each box shares the height equally among the
    // four.
    const auto grade = [this, v](const char *titulo, const char *nome, TGroupBox *&caixa,
                                 TQuery *&q, TDataSource *&ds, TDBGrid *&g,
                                 TColunasHistorico colunas) {
        caixa = new TGroupBox(QString::fromUtf8(titulo), Cliente());
        caixa->setObjectName(QStringLiteral("GroupBox") + QString::fromLatin1(nome));
        auto *l = new QVBoxLayout(caixa);
        q = new TQuery(&dbvux(), this);
        q->setObjectName(QStringLiteral("Q") + QString::fromLatin1(nome));
        ds = new TDataSource(this);
        ds->setObjectName(QStringLiteral("Ds") + QString::fromLatin1(nome));
        ds->SetDataSet(q);
        g = new TDBGrid(caixa);
        g->SetName(QStringLiteral("DBGrid") + QString::fromLatin1(nome));
        g->SetDataSource(ds);
        g->SetReadOnly(true);
        g->SetOptions((g->Options() | dgRowSelect) & ~TDBGridOptions(dgEditing));
        for (const auto &[campo, rotulo, largura] : colunas) {
            TColumn *c = g->Columns().Add();
            c->SetFieldName(QString::fromLatin1(campo));
            c->Title().SetCaption(QString::fromUtf8(rotulo));
            c->SetWidth(largura);
        }
        l->addWidget(g);
        v->addWidget(caixa, 1);
    };
    grade("Perspectiva (Notas)", "Notas", GroupBoxNotas, QNotas, DsNotas, DBGridNotas,
          {{"cprdocnum", "Número", 80},
           {"cprdocserie", "Série", 50},
           {"cprdevparcod", "Parceiro", 70},
           {"pardes", ".", 300}});
    grade("Etapas", "Etapas", GroupBoxEtapas, QEtapas, DsEtapas, DBGridEtapas,
          {{"docsd", "Dt. Lanc.", 140}, {"docfunparcod", "Func.", 70}, {"pardes", ".", 300}});
    // An initializer_list does not own its elements; this one is a named local so that its array
    // lives through both calls below.
    const TColunasHistorico documentos{{"docv", "Valor", 90},    {"docdvenc", "Venc", 80},
                                       {"status", "Status", 50}, {"tccod", "Cob", 50},
                                       {"tcdes", ".", 140},      {"parcod", "Parceiro", 70},
                                       {"pardes", ".", 220}};
    grade("Antes", "Antes", GroupBoxAntes, QAntes, DsAntes, DBGridAntes, documentos);
    grade("Depois", "Depois", GroupBoxDepois, QDepois, DsDepois, DBGridDepois, documentos);
    for (TQuery *q : {QAntes, QDepois})
        q->AddField(QStringLiteral("docv"), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));

    // A title can be linked to the document through several cprpg rows. As cprpgcod is not
    // selected, distinct turns links to rows 1 and 2 of the same title into one line.
    QNotas->SQL().SetText(QStringLiteral(
        "select distinct c.cdecprpgcprcod, r.cprdocnum, r.cprdocserie, r.cprdevparcod, p.pardes "
        "from cde c join cprpg g on g.cprpgcprcod = c.cdecprpgcprcod and g.cprpgcprempparcod = "
        "c.cdecprpgcprempparcod and g.cprpgcod = c.cdecprpgcod join cpr r on r.cprcod = "
        "g.cprpgcprcod and r.cprempparcod = g.cprpgcprempparcod left join par p on p.parcod = "
        "r.cprdevparcod where c.cdedoccod = :doc and c.cdecprpgcprempparcod = :empresa order by "
        "c.cdecprpgcprcod"));
    // Moments come from all documents of the title, not just the one the screen was opened for.
    // Status rows written within the same millisecond for the same docfunparcod become one line,
    // oldest moment first.
    QEtapas->SQL().SetText(QStringLiteral(
        "select distinct date_trunc('milliseconds', s.docsd) as docsd, d.docfunparcod, p.pardes "
        "from cde c join doc d on d.doccod = c.cdedoccod join docs s on s.docsdoccod = d.doccod "
        "left join par p on p.parcod = d.docfunparcod where c.cdecprpgcprcod = :titulo and "
        "c.cdecprpgcprempparcod = :empresa order by 1"));
    // Connected after all four queries exist, because the handlers close and open the queries
    // further down.
    QNotas->AfterScroll = {this, [this](TDataSet &) { QNotasAfterScroll(); }};
    QEtapas->AfterScroll = {this, [this](TDataSet &) { QEtapasAfterScroll(); }};
}

void TFormHistDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // FormShow also serves as a reload, so results of the previous document are closed first. A
    // code of zero or less then leaves all four grids empty.
    for (TQuery *q : {QNotas, QEtapas, QAntes, QDepois})
        q->Close();
    if (CodigoDocumento <= 0)
        return;
    QNotas->ParamByName(QStringLiteral("doc")).SetAsInteger(CodigoDocumento);
    QNotas->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    AbreTabela(*QNotas);
    QNotas->First();
    // Called directly so that filling the lower grids does not depend on First raising the event.
    // A repeated call is harmless, since the handler closes and reloads.
    QNotasAfterScroll();
}

void TFormHistDoc::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // The global is cleared only if it points to this instance, so destroying another one leaves
    // it intact.
    if (FormHistDoc == this)
        FormHistDoc = nullptr;
}

void TFormHistDoc::QNotasAfterScroll()
{
    // Closing comes before the test, so an empty title list cannot leave the moments and documents
    // of an earlier title on screen.
    QEtapas->Close();
    QAntes->Close();
    QDepois->Close();
    if (!QNotas->Active() || QNotas->IsEmpty())
        return;
    QEtapas->ParamByName(QStringLiteral("titulo"))
        .SetAsInteger(QNotas->FieldByName(QStringLiteral("cdecprpgcprcod")).AsInteger());
    QEtapas->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    AbreTabela(*QEtapas);
    QEtapas->First();
    QEtapasAfterScroll();
}

void TFormHistDoc::QEtapasAfterScroll()
{
    QAntes->Close();
    QDepois->Close();
    if (!QEtapas->Active() || QEtapas->IsEmpty())
        return;
    // The value is already truncated to the millisecond by the QEtapas statement, which is why the
    // statements below truncate docsd before comparing. It stays a Variant, with no detour through
    // text.
    const Variant momento = QEtapas->FieldByName(QStringLiteral("docsd")).Value();
    const Variant chave =
        VarArrayOf({Variant(CodigoDocumento), Variant(Sessao.CodigoEmpresa), momento});
    // Counts the documents of all titles linked to this one that have a status row at the moment;
    // the array order supplies :0, :1 and :2.
    const int documentos =
        RetornaValorSQL(QStringLiteral("select count(distinct d.doccod) from cde c join doc d on "
                                       "d.doccod = c.cdedoccod join docs s on s.docsdoccod = "
                                       "d.doccod where c.cdecprpgcprcod in (select cdecprpgcprcod "
                                       "from cde where cdedoccod = :0) and "
                                       "c.cdecprpgcprempparcod = :1 and date_trunc('milliseconds', "
                                       "s.docsd) = :2"),
                        chave)
            .AsInteger();
    // Two or more documents changing together are split by status. If document 10 gets "RN" while
    // 11 and 12 get "LA", the count is 3: "Antes" lists 10 with its earlier status and "Depois"
    // lists 11 and 12. With a count of 1 no condition is added, and the same document can appear
    // on both sides.
    const bool renegociacao = documentos >= 2;
    const auto abre = [this, &momento](TQuery *q, bool antes, const QString &condicao) {
        // The text is set before the parameters because it varies with the side and the condition,
        // and the parameters are looked up by the names it contains.
        q->SQL().SetText(SQLDocumentosMomento(antes, condicao));
        q->ParamByName(QStringLiteral("doc")).SetAsInteger(CodigoDocumento);
        q->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
        q->ParamByName(QStringLiteral("momento")).SetAsVariant(momento);
        AbreTabela(*q);
    };
    abre(QAntes, true, renegociacao ? QStringLiteral(" and i.docsdocsta = 'RN'") : QString());
    abre(QDepois, false, renegociacao ? QStringLiteral(" and i.docsdocsta <> 'RN'") : QString());
}

void AbreHistoricoDocumento(int codigoDocumento)
{
    if (!FormHistDoc)
        FormHistDoc = CreateForm<TFormHistDoc>();
    // The code must be stored before the form is shown, as FormShow reads it. A form already
    // visible is reloaded by calling FormShow directly and then brought to the front.
    FormHistDoc->CodigoDocumento = codigoDocumento;
    if (FormHistDoc->isVisible()) {
        FormHistDoc->FormShow(FormHistDoc);
        FormHistDoc->raise();
    } else {
        FormHistDoc->Show();
    }
}
