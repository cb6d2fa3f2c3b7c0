/*
 * Selects a company's invoices from ready-made SQL conditions and prints them one layout code at a
 * time. ImprimeNotasFiscais builds a single selection text, uses it to list the layout codes
 * involved, then settles a destination for each code and passes its routine a query made from the
 * same selection and parameters. Routines come from a process-wide registry, so a layout has to be
 * registered before a print needs it, and the fixed code table decides which codes may be
 * registered. The draft code bypasses the registry and is called directly.
 */
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "printing/drafts/RascunhoLayout.h"
#include "sales/FaturamentoPVVarejo.h"

#include <QRegularExpression>

#include <map>

namespace {

// RegistrarLayoutNota refuses this code, and the print loop calls ImprimeRascunhoNF for it
// instead.
constexpr int CodigoRascunho = 6;

// The codes the dispatcher prints and their routines.
const std::map<int, const char *> &TabelaLayouts()
{
    // The names serve for messages and for telling whether a code is known; nothing is called
    // through them. Codes that share a name, such as 15 and 43, still need a registration each,
    // because the registry goes by code.
    static const std::map<int, const char *> tabela = {
        {2, "ImprimeNFLayout2"},      {3, "ImprimeNFLayout3"},      {4, "ImprimeNFLayout4"},
        {5, "ImprimeNFLayout5"},      {6, "ImprimeRascunhoNF"},     {7, "ImprimeNFLayout7"},
        {13, "ImprimeNFLayout13"},    {15, "ImprimeNFLayout15e43"}, {16, "ImprimeNFLayout16"},
        {18, "ImprimeNFLayout18"},    {19, "ImprimeNFLayout19"},    {20, "ImprimeNFLayout20"},
        {21, "ImprimeNFLayout21"},    {22, "ImprimeNFLayout22"},    {23, "ImprimeNFLayout23"},
        {25, "ImprimeNFLayout25"},    {26, "ImprimeNFLayout26"},    {27, "ImprimeNFLayout27"},
        {28, "ImprimeNFLayout28"},    {29, "ImprimeNFLayout29"},    {30, "ImprimeNFLayout30"},
        {31, "ImprimeNFLayout31"},    {32, "ImprimeNFLayout32"},    {33, "ImprimeNFLayout33"},
        {34, "ImprimeNFLayout34"},    {35, "ImprimeNFLayout35e36"}, {36, "ImprimeNFLayout35e36"},
        {37, "ImprimeNFLayout37"},    {38, "ImprimeNFLayout38"},    {39, "RvSystemNF"},
        {40, "ImprimeNFLayout40"},    {41, "RvSystemNFGalmeron"},   {42, "RvSystemSarvinel"},
        {43, "ImprimeNFLayout15e43"},
    };
    return tabela;
}

std::map<int, TImprimeLayoutNota> &LayoutsRegistrados()
{
    // Created on the first call, so a registration made while other static objects are being
    // initialised already finds the map.
    static std::map<int, TImprimeLayoutNota> layouts;
    return layouts;
}

// A code pasted into the selection: letters and digits only.
void ValidaCodigo(const QString &valor, int maximo)
{
    // The value is written between quotes in the SQL, so a quote or a blank inside it must throw
    // before any query is built. Empty text passes, which lets a caller leave out the loading
    // status.
    static const QRegularExpression codigo(QStringLiteral("^[A-Za-z0-9]*$"));
    if (valor.size() > maximo || !codigo.match(valor).hasMatch())
        throw Exception(QStringLiteral("Parâmetro de impressão inválido: ") + valor);
}

// The printer dialog for a layout code; empty when cancelled.
QString PerguntaImpressora(int codigo)
{
    Variant escolha;
    EscolheImpressora(
        QString(), QStringLiteral("Prepare a impressora com o Layout : ") + QString::number(codigo),
        escolha);
    // A result that is no array, an empty array and a blank first element all end as empty text,
    // which the caller takes as a cancel.
    if (!escolha.IsArray() || escolha.ArrayLength() == 0)
        return QString();
    return escolha[0].AsString().trimmed();
}

} // namespace

QString RotinaLayoutNota(int codigo)
{
    const auto it = TabelaLayouts().find(codigo);
    return it == TabelaLayouts().end() ? QString() : QString::fromLatin1(it->second);
}

// The codes come in ascending order, as the table is an ordered map.
QList<int> CodigosLayoutNota()
{
    QList<int> codigos;
    for (const auto &[codigo, rotina] : TabelaLayouts())
        codigos << codigo;
    return codigos;
}

bool LayoutNotaRegistrado(int codigo)
{
    const auto it = LayoutsRegistrados().find(codigo);
    // An entry holding an empty function counts as not registered, so the print loop does not call
    // it.
    return it != LayoutsRegistrados().end() && it->second;
}

void RegistrarLayoutNota(int codigo, TImprimeLayoutNota imprime)
{
    if (codigo == CodigoRascunho || RotinaLayoutNota(codigo).isEmpty())
        throw Exception(QStringLiteral("Código de layout de nota sem rotina: %1").arg(codigo));
    // Registering a code again replaces its earlier routine.
    LayoutsRegistrados()[codigo] = std::move(imprime);
}

QString MontaSelecaoNotas(int empresa, const QString &filtroNota, const QString &filtroItem,
                          const QString &filtroNumero, const QString &filtroSerie,
                          const QString &natureza, const QString &situacaoImpressa,
                          const QString &statusCarregamento)
{
    ValidaCodigo(natureza, 1);
    ValidaCodigo(statusCarregamento, 2);
    // The text starts at "From" so that the list of codes and the invoice query can each put their
    // own Select before it. Filters are whole SQL conditions inserted as they come; their
    // placeholders are filled from `parametros` when the query runs. Those added here may name
    // only opnf and nf columns, because nfi and eol are joined later.
    QString sql = QStringLiteral("From opnf join nf on opnfnat='") + natureza +
                  QStringLiteral("' and opnfcod=nfopnfcod");
    for (const QString &filtro : {filtroNumero, filtroSerie, filtroNota})
        if (!filtro.isEmpty())
            sql += QStringLiteral(" and ") + filtro;
    // work copies (nfcod below 1) are no invoices yet
    sql += QStringLiteral(" and (nfsta <> 'EX') and nfcod > 0 and nfempparcod=") +
           QString::number(empresa);
    // An invoice with three matching items yields three rows here; the Select distinct of both
    // queries folds them back into one.
    if (!filtroItem.isEmpty())
        sql += QStringLiteral(" join nfi on ") + filtroItem +
               QStringLiteral(" and nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = "
                              "nfparcod and nfinfempparcod = nfempparcod");
    // An inner join: invoices whose operation has no layout row drop out, and an operation tied to
    // two layouts brings its invoices up under both codes.
    sql += QStringLiteral(" join eol on eolopnfcod = nfopnfcod and eolempparcod = nfempparcod");
    // Leaves out invoices whose loading has the given status. An invoice with no loading counts 0
    // and stays in.
    if (!statusCarregamento.isEmpty())
        sql += QStringLiteral(" where ((Select count (carscarsta) from cars where carscarcod = "
                              "nfpvcarcod and carscarempparcod = nfempparcod and (carscarsta = "
                              "'") +
               statusCarregamento + QStringLiteral("')) = 0)");
    if (!situacaoImpressa.isEmpty()) {
        // The status condition may already have opened the where clause, so this one has to join
        // it with "and".
        sql += statusCarregamento.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
        sql += QStringLiteral("((Select Count(nfsnfsta) from nfs where nfsnfempparcod = "
                              "nfempparcod and nfsnfnum = nfnum and nfsnfserie = nfserie and "
                              "nfsnfparcod = nfparcod and nfsnfsta = 'IM')");
        // "N" keeps invoices with no 'IM' row in nfs; any other non-empty value keeps those with
        // at least one. An invoice with two such rows is left out by "N" and taken by "R".
        sql +=
            situacaoImpressa == QLatin1String("N") ? QStringLiteral("=0)") : QStringLiteral(">0)");
    }
    return sql;
}

QString MontaSQLNotasLayout(const QString &selecao, int codigo)
{
    // The volume is nfnumvol, or nfvol when that is null or zero, or 1 when both are: null and 2.6
    // give 3. The closing " and eollaycod" extends the selection's where clause or, if it has
    // none, the condition of the eol join, so the selection must not end in an order or grouping.
    // The Order by columns are also in the select list, as a distinct query requires.
    return QStringLiteral(
               "Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,"
               "nfdemi,nfdsai,nfbcicms,nfvicms,nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,"
               "nfvipi,nfvc,nfpesol,nfpesob,nfpvcarcod,nfsta,eollaycod,nfobs,nfvodesc,nfdevnum,"
               "nfdevserie,nf_qtde_cestas,opnftopnfcod,nfveicod,nfmotcod,nftranspcod,"
               "nf_tipo_venda,nfrcaparcod,nftf,nfhsai,nfppcod,nf_cnpjcpf_ecf, case when nfnumvol "
               "is null or nfnumvol=0 then case when nfvol is null or nfvol=0 then 1 else "
               "round(cast(nfvol as numeric),0) end else round(cast(nfnumvol as numeric),0) end  "
               "as nfvol ") +
           // what the draft layouts read under the other names of the twin columns
           QStringLiteral(",nfdtemi,nfdtsai,nfvlicms,nfbcicmsst,nfvlicmsst,nfvlpro,nfvlfrete,"
                          "nfvlseguro,nfvloutrasdesp,nfvlipi,nfvl,nfpesoliq,nfpesobruto,"
                          "nfcarcod,nfplpgcod,nfpvcod,nfcod,(select pvnomecliente from pv where "
                          "pvcod = nfpvcod and pvempparcod = nfempparcod) as pvnomecliente,"
                          "(select pvecfcpf from pv where pvcod = nfpvcod and pvempparcod = "
                          "nfempparcod) as pvecfcpf ") +
           selecao + QStringLiteral(" and eollaycod = ") + QString::number(codigo) +
           QStringLiteral(" Order by nfnum,nfpvcarcod");
}

void ImprimeNotasFiscais(int empresa, const QString &filtroNota, const QString &filtroItem,
                         const QString &filtroNumero, const QString &filtroSerie,
                         const QString &natureza, const QString &impressora, const QString &motivo,
                         const QString &situacaoImpressa, const QString &statusCarregamento,
                         bool avisar, bool rascunhoBalcao, const Variant &parametros)
{
    const QString selecao =
        MontaSelecaoNotas(empresa, filtroNota, filtroItem, filtroNumero, filtroSerie, natureza,
                          situacaoImpressa, statusCarregamento);
    const auto lista = AbreConsultaSQL(
        QStringLiteral("Select Distinct eollaycod,(Select elimp from el where "
                       "elempparcod=eolempparcod and ellaycod=eollaycod) as eolimp, (Select "
                       "elserie from el where elempparcod=eolempparcod and ellaycod=eollaycod) as "
                       "elserie, (Select opnfnat from opnf where opnfcod=eolopnfcod) as elopnf ") +
            selecao + QStringLiteral(" Order by eollaycod"),
        parametros);
    // "N" turns the series G rule on. The setting is read for the session's company, while the
    // invoices are those of `empresa`.
    const bool regraSerieG =
        RetornaValorSQL(
            QStringLiteral("select conf_ImprimeNotaG from conf where confempparcod =:0"),
            Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("N");
    if (lista->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    const QString escolhe = QStringLiteral("Escolhe");
    bool primeira = true;
    // `primeira` turns false after the first row even when that row is skipped by a continue, so
    // with `avisar` the second code is already treated as a later one.
    for (lista->First(); !lista->Eof(); lista->Next(), primeira = false) {
        const int codigo = lista->FieldByName(QStringLiteral("eollaycod")).AsInteger();
        const QString rotina = RotinaLayoutNota(codigo);
        // A code outside the table is passed over silently, whereas a known code without a
        // registered routine shows a warning; in both cases the remaining codes still print.
        if (rotina.isEmpty())
            continue;
        TImprimeLayoutNota layout;
        if (codigo != CodigoRascunho) {
            if (!LayoutNotaRegistrado(codigo)) {
                MostraMensagem(QStringLiteral("Função ainda não disponível: ") + rotina,
                               MENS_ADVERTENCIA);
                continue;
            }
            layout = LayoutsRegistrados().at(codigo);
        }
        const QString elimp = lista->FieldByName(QStringLiteral("eolimp")).AsString().trimmed();
        // All three must hold: the rule is on, the layout's series is G and the operation's nature
        // is S. Blanks and case are ignored, so " g " counts as G.
        const bool serieG =
            regraSerieG &&
            lista->FieldByName(QStringLiteral("elserie")).AsString().trimmed().toUpper() ==
                QLatin1String("G") &&
            lista->FieldByName(QStringLiteral("elopnf")).AsString().trimmed().toUpper() ==
                QLatin1String("S");
        // the draft marked printed and not printed needs no destination
        const bool imprime = !(codigo == CodigoRascunho && serieG && !rascunhoBalcao);

        QString destino;
        bool pergunta = false;
        // Series G uses the caller's printer even when it is empty, without falling back on the
        // layout's own; the blank test below then asks for one if something is to be printed.
        if (serieG) {
            destino = impressora;
            pergunta = impressora == escolhe;
        } else if (impressora.isEmpty()) {
            // With no printer given, each layout goes to its own, and `avisar` has no say.
            destino = elimp;
        } else if ((avisar && !primeira) || impressora == escolhe) {
            // With `avisar` and a named printer, the first code goes to that printer and each
            // later one opens the dialog; "Escolhe" opens it from the first code on.
            pergunta = true;
        } else {
            destino = impressora;
        }
        // This text stands for the layout's own printer. It is swapped before the blank test, so a
        // layout with no printer configured still leads to the dialog.
        if (destino == QLatin1String("<Impressora>"))
            destino = elimp;
        if (imprime && !pergunta && destino.trimmed().isEmpty())
            pergunta = true;
        if (pergunta) {
            // Cancelling skips this layout only. The skip comes before the draft's marking below,
            // so a cancelled draft is not marked by this run.
            destino = PerguntaImpressora(codigo);
            if (destino.isEmpty())
                continue;
        }

        // The parameters travel with the text because the selection still carries the filters'
        // placeholders.
        const TSQLNotasLayout sql{MontaSQLNotasLayout(selecao, codigo), parametros};
        if (codigo == CodigoRascunho) {
            // A series G draft is marked even when nothing is printed; a counter draft is both
            // marked and printed.
            if (serieG)
                MarcaNotasImpressas(sql, motivo);
            if (imprime)
                ImprimeRascunhoNF(sql.Texto, destino, true, false, false, sql.Parametros);
            continue;
        }
        layout(sql, motivo, destino, avisar);
    }
}

void ImprimeNFBalcao(const QString &filtroNF, int empresa, const Variant &parametros)
{
    const bool escolhe =
        RetornaValorSQL(QStringLiteral("select conf_balcao_nf_escolhe_impr from conf where "
                                       "confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    // The empty print state and loading status mean that neither narrows the selection. When the
    // setting is S, "Escolhe" opens the dialog for each layout that can be printed; otherwise the
    // empty printer sends each to its own, except under the series G rule, where it leads to the
    // dialog.
    ImprimeNotasFiscais(empresa, filtroNF, QString(), QString(), QString(), QStringLiteral("S"),
                        escolhe ? QStringLiteral("Escolhe") : QString(), QString(), QString(),
                        QString(), escolhe, true, parametros);
}
