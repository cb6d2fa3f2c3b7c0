/*
 * Edits and saves the entry rules of a supplier and product pair in tribentr, as a specialisation
 * of TFormTributacao. DefinicaoTribEntrada hands the base the statements, columns, lookups and
 * filters, and the base runs the search, the two grids and the editing mode with them. Each post
 * of a rule row passes through QTribUFBeforePost, which flags the change in alterado and decides
 * in presente whether the pair counts as having a rule. On saving, the base walks the flagged rows
 * and GravaLinhaTributacao queues a delete and an insert for each in one batch. The column
 * opnfcarregada links load and save: it keeps the operation a rule was loaded with while the user
 * edits the visible one.
 */
#include "fiscal/rules/FormTribEntrada.h"

#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "shell/Login.h"

// A QPointer goes back to null by itself when the form is destroyed.
QPointer<TFormTribEntrada> FormTribEntrada;

namespace {

// The seven values of a rule, as the grid edits them.
const char *const ValoresRegra[] = {
    "tribentropnfcod", "tribentraliqicms", "tribentraliqicmsenef", "tribentraliqicmsst",
    "tribentriva",     "tribentrcfopcod",  "tribentrcsticms"};

// The joins from the supplier-product register of the company to its stock rows, the products
// and their place in the department tree, with the pair's rules.
const char *const JuncoesFornecedor =
    "from par join fpe on fpeforparcod = parcod join est on estempparcod = fpeempparcod join pro "
    "on procod = estprocod %1 join depp on prodeppcod = deppcod join emp on empparcod = "
    "estempparcod left join tribentr on tribentrempparcod = estempparcod and tribentrprocod = "
    "procod and tribentrforparcod = fpeforparcod left join scat on scatcod = proscatcod left "
    "join cat on catcod = procatcod left join secp on secpcod = prosecpcod ";

// The joins get their %1 filled before the pieces are put together, since arg() here applies to
// that piece alone. The %1 and %2 of the last piece therefore survive and wait for the conditions
// the base puts in at each search.
TDefinicaoTributacao DefinicaoTribEntrada()
{
    TDefinicaoTributacao d;
    d.NomeForm = "FormTribEntrada";
    d.Caption = "Tributação de Entrada";
    d.Titulo = "TRIBUTAÇÃO DE ENTRADA[v23.09.13.01]";
    d.Tabela = "tribentr";
    // A pair has a rule when the rule's product is there ("Situação").
    d.ColunaGrupo = "tribentrprocod";
    // The supplier code is an integer, so it serves both as the column that ties a rule row to the
    // master list and as the key of the local filter: supplier 15 is filtered as "parcod = 15".
    d.ColunaMestre = "parcod";
    d.ChaveFiltro = "parcod";
    // One row per rule of the pair (each operation), one without a rule; "opnfcarregada" is
    // the operation of the rule as loaded (-1: none), the key its save deletes.
    d.SQLRegras =
        QStringLiteral(
            "select distinct parcod, procod, cast(prodes as varchar(120)) as prodes, "
            "cast(cfopdes as varchar(50)) as cfopdes, cast(opnfdes as varchar(50)) as opnfdes, "
            "cast(csttributacao as varchar(50)) as csttributacao, tribentrempparcod, "
            "tribentrprocod, tribentrforparcod, tribentropnfcod, tribentraliqicms, "
            "tribentraliqicmsenef, tribentraliqicmsst, tribentriva, tribentrcfopcod, "
            "tribentrcsticms, coalesce(tribentropnfcod, -1) as opnfcarregada, cast(case when "
            "tribentrprocod is not null then 'S' else 'N' end as varchar(1)) as presente, "
            "cast('N' as varchar(1)) as alterado ") +
        QString::fromLatin1(JuncoesFornecedor).arg(QStringLiteral("and fpeprocod = procod")) +
        QStringLiteral("left join cfop on cfopcod = tribentrcfopcod left join cst on cstcod = "
                       "tribentrcsticms left join opnf on opnfcod = tribentropnfcod where "
                       "estempparcod = :empresa %1 %2 order by procod, opnfcarregada");
    // Every supplier of the register with a product of the company that passes the filters
    // (not necessarily one of its own).
    d.SQLMestre = QStringLiteral("select distinct parcod, pardes, parfan ") +
                  QString::fromLatin1(JuncoesFornecedor).arg(QString()) +
                  QStringLiteral("where estempparcod = :empresa %1 order by parcod");
    // Field and caption alternate. The base gives the second pair, here the name, the wide column.
    d.CamposMestre = {QStringLiteral("parcod"), QStringLiteral("Código"),
                      QStringLiteral("pardes"), QStringLiteral("Razão"),
                      QStringLiteral("parfan"), QStringLiteral("Fantasia")};
    // The position in this list, from 0, is the column number that ColunasEditaveis and
    // LookupsGrade use: 2 is the operation, 8 the CFOP, 10 the CST. A column inserted in the
    // middle shifts those numbers, which must then change too.
    d.ColunasRegras = {{"procod", "Produto", 60},
                       {"prodes", "Descrição Produto", 220},
                       {"tribentropnfcod", "OPNF", 50},
                       {"opnfdes", "Descrição OPNF", 160},
                       {"tribentraliqicms", "Alíq ICMS", 70},
                       {"tribentraliqicmsenef", "Alíq ICMS Benef.", 90},
                       {"tribentraliqicmsst", "Alíq ICMS ST", 80},
                       {"tribentriva", "IVA", 60},
                       {"tribentrcfopcod", "CFOP", 50},
                       {"cfopdes", "Descriçao CFOP", 160},
                       {"tribentrcsticms", "CST", 40},
                       {"csttributacao", "Descrição CST", 160}};
    d.ColunaGrupoGrade = 2;
    // The seven values of ValoresRegra by position. The descriptions (3, 9 and 11) stay read-only
    // because the lookups fill them.
    d.ColunasEditaveis = {2, 4, 5, 6, 7, 8, 10};
    // Each entry gives the code column, the description field it fills, the statement for a typed
    // code and the one for the listing. The operation and the CFOP carry the 'E' condition in both
    // statements, so a code refused when typed is not offered in the listing either.
    d.LookupsGrade = {
        {2, "opnfdes",
         QStringLiteral("select Cast(opnfdes as varchar(200)) from opnf where opnfcod=:0 and "
                        "opnfnat='E'"),
         QStringLiteral("select opnfcod,Cast(opnfdes as varchar(200)) from opnf where opnfdes "
                        "like :0 and opnfnat='E' order by opnfdes")},
        {8, "cfopdes",
         QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and "
                        "cfopnat='E'"),
         QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes "
                        "like :0 and cfopnat='E' order by cfopdes")},
        {10, "csttributacao",
         QStringLiteral("select cast(csttributacao as varchar(254)) as Descricao from cst where "
                        "cstcod=:0"),
         QStringLiteral("select cstcod as CST,cast(csttributacao as varchar(254)) AS Descricao "
                        "from cst where csttributacao like :0 order by cstcod,csttributacao;")}};
    // The ICMS aliquot, the CFOP and the CST, never the benefit and ST aliquots, the IVA or
    // the operation.
    d.CamposRepetidos = {QStringLiteral("tribentraliqicms"), QStringLiteral("tribentrcfopcod"),
                         QStringLiteral("cfopdes"), QStringLiteral("tribentrcsticms"),
                         QStringLiteral("csttributacao")};
    // Finds the user's row again after F7/F8. The operation is part of it because a pair can have
    // several rows: product 10 with operations 3 and 5 gives two. The loaded operation is used,
    // not the visible one, as it is never NULL (-1 without a rule) and does not change while
    // editing.
    d.ChaveLinha = {QStringLiteral("parcod"), QStringLiteral("procod"),
                    QStringLiteral("opnfcarregada")};
    // Names from the base's table of inputs; the ones left out are not built. The order on the
    // screen is the base's, not this one.
    d.Filtros = {QStringLiteral("EditForn"), QStringLiteral("EditDepp"), QStringLiteral("EditSecp"),
                 QStringLiteral("EditCat"),  QStringLiteral("EditSCat"), QStringLiteral("EditPro"),
                 QStringLiteral("EditCE"),   QStringLiteral("EditApp")};
    // Needs all four levels (EditDepp, EditSecp, EditCat, EditSCat) in Filtros: the base links
    // them only as a complete set and gives them no lookup of their own.
    d.ArvoreDepartamentos = true;
    d.TextoRepeteTodos = QStringLiteral(
        "Tem certeza que deseja repetir os valores desse Fornecedor para os demais Fornecedores?");
    d.TextoCtrl =
        QStringLiteral("Ctrl pressionado executa para todos os fornecedores selecionados");
    d.TextoDesistir = QStringLiteral("Tem certeza que deseja desistir dessa operação?");
    d.TextoSucesso = QStringLiteral("Tributação de Entrada atualizada com sucesso!");
    // The exit button is disabled while editing, so the way out is to save or to give up with Esc.
    d.SairNaEdicao = false;
    // The change button depends on the supplier list having rows, not on the rule rows.
    d.AlterarPorMestre = true;
    return d;
}

// NULL counts as 0, both in the test of whether a rule is there and in the values saved, so a
// blank aliquot is stored as 0.
double Numero(const TField &f)
{
    return f.IsNull() ? 0 : f.AsFloat();
}

} // namespace

// The base constructor has already built both grids and their columns when this body runs, so they
// are only renamed here.
TFormTribEntrada::TFormTribEntrada(QWidget *parent)
    : TFormTributacao(DefinicaoTribEntrada(), parent)
{
    resize(1180, 640); // twelve rule columns
    DBGridTribUF->SetName(QStringLiteral("DBGridTribEntr"));
    DBGridMestre->SetName(QStringLiteral("DBGridForn"));
}

// Runs for a row the user edits and for each row F7/F8 writes, which is how repeated values come
// to be saved. It only ever sets alterado to 'S', never back to 'N'.
void TFormTribEntrada::QTribUFBeforePost(TDataSet &d)
{
    // Only the seven values count as a change; a description that differs does not flag the row.
    for (const char *nome : ValoresRegra) {
        const TField &f = d.FieldByName(QString::fromLatin1(nome));
        if (!SameFieldValue(f.Value(), f.OldValue()))
            d.FieldByName(QStringLiteral("alterado")).SetAsString(QStringLiteral("S"));
    }
    // A CFOP of 0 is the same as none: the description is cleared here and the code is stored as
    // NULL on saving.
    const TField &cfop = d.FieldByName(QStringLiteral("tribentrcfopcod"));
    const bool temCfop = !cfop.IsNull() && cfop.AsInteger() > 0;
    if (!temCfop)
        d.FieldByName(QStringLiteral("cfopdes")).Clear();
    // The CST is tested as text, since a code such as '00' is a filled one although its number is
    // 0.
    const bool temCst = !d.FieldByName(QStringLiteral("tribentrcsticms")).AsString().isEmpty();
    if (!temCst)
        d.FieldByName(QStringLiteral("csttributacao")).Clear();
    // The ICMS aliquot, the CFOP and the CST decide, the values F7/F8 repeat. Aliquot 0, no CFOP
    // and CST '00' give 'S'.
    const bool tem =
        Numero(d.FieldByName(QStringLiteral("tribentraliqicms"))) > 0 || temCfop || temCst;
    // The grid paints the row red on 'N', and F8 fills only the rows that are not 'S'.
    d.FieldByName(QStringLiteral("presente"))
        .SetAsString(tem ? QStringLiteral("S") : QStringLiteral("N"));
}

// Only queues the statements; nothing reaches the database until the caller executes the batch.
// The delete must come before the insert: a rule loaded under operation 3 and changed to 5 is
// removed under 3 and written under 5, and one that keeps its operation is deleted and written
// again.
void TFormTribEntrada::GravaLinhaTributacao(TCommandBatch &lote)
{
    const Variant empresa = RetornaEmpresaVariant();
    // Product and supplier come from the register's columns, not from tribentrprocod and
    // tribentrforparcod, which are NULL in a pair that has no rule yet.
    const Variant produto = QTribUF->FieldByName(QStringLiteral("procod")).Value();
    const Variant fornecedor = QTribUF->FieldByName(QStringLiteral("parcod")).Value();
    const int carregada = QTribUF->FieldByName(QStringLiteral("opnfcarregada")).AsInteger();
    // Zero is a valid operation here, because a blank one is saved as 0 below. Only -1, a pair
    // loaded without a rule, has nothing to delete.
    if (carregada >= 0)
        lote.Add(QStringLiteral("delete from tribentr where tribentrempparcod = :0 and "
                                "tribentrprocod = :1 and tribentrforparcod = :2 and "
                                "tribentropnfcod = :3"),
                 VarArrayOf({empresa, produto, fornecedor, carregada}));
    const TField &cfop = QTribUF->FieldByName(QStringLiteral("tribentrcfopcod"));
    // A blank operation is written as 0 and not as NULL: it is part of the conflict key, where a
    // NULL would not match the row already there.
    const TField &operacao = QTribUF->FieldByName(QStringLiteral("tribentropnfcod"));
    auto numero = [this](const char *campo) {
        return Variant(Numero(QTribUF->FieldByName(QString::fromLatin1(campo))));
    };
    // The rule the pair may already have under the row's operation (another row, or another
    // station's save) is replaced: the later save decides.
    lote.Add(
        QStringLiteral(
            "insert into tribentr (tribentrempparcod,tribentrprocod,tribentrforparcod,"
            "tribentraliqicms,tribentrcfopcod,tribentrcsticms,tribentraliqicmsst,tribentriva,"
            "tribentropnfcod,tribentraliqicmsenef) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9) on "
            "conflict (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod) "
            "do update set tribentraliqicms = excluded.tribentraliqicms, tribentrcfopcod = "
            "excluded.tribentrcfopcod, tribentrcsticms = excluded.tribentrcsticms, "
            "tribentraliqicmsst = excluded.tribentraliqicmsst, tribentriva = "
            "excluded.tribentriva, tribentraliqicmsenef = excluded.tribentraliqicmsenef"),
        VarArrayOf({empresa, produto, fornecedor, numero("tribentraliqicms"),
                    !cfop.IsNull() && cfop.AsInteger() > 0 ? cfop.Value() : Variant::Null(),
                    Variant(QTribUF->FieldByName(QStringLiteral("tribentrcsticms")).AsString()),
                    numero("tribentraliqicmsst"), numero("tribentriva"),
                    Variant(operacao.IsNull() ? 0 : operacao.AsInteger()),
                    numero("tribentraliqicmsenef")}));
}
