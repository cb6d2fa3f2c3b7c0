/*
 * Supplies the query texts that the counting of a received invoice reads, and writes the counts
 * through the two queries of TDMEntrCega, the entry and its items. The items query normally stands
 * under a filter that shows counted rows, and the code depends on it: a count lifts the filter to
 * find a row not yet counted, while the save takes an empty filtered list to mean that nothing was
 * counted. A count and its clearing are written at once. The save and the approval also set the
 * action text on the entry.
 */
#include "transport/blind_check/EntradaCega.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "receiving/ServicoEntradaCega.h"

#include <functional>

namespace {

// The items of the entry's invoice, with :1 the company of the stock row and :2 the invoice.
const QString ItensNota =
    QStringLiteral("from nfi where nfinfcod = :2 and nfiprocod = %1.uveprocod and nfiuvecod = "
                   "%1.uvecod");

// Runs `acao` with the items' filter off and sets it again afterwards.
template <class F> auto SemFiltro(TDMEntrCega &dm, F acao)
{
    // With the filter on, Locate would miss an item that has no count yet, and the count would be
    // appended as a second row for the same product and packaging.
    dm.QEntrCegaI->SetFiltered(false);
    // The destructor sets the filter again after the result of `acao` is built, so an early return
    // with a refusal and an exception both leave the list filtered.
    struct Repor
    {
        TDMEntrCega &dm;
        ~Repor() { TEntradaCega::AplicarFiltro(dm); }
    } repor{dm};
    return acao();
}

} // namespace

// The inner join on entrcega leaves out an invoice with no entry or with one no longer 'P'. The
// number is cast to text because LIKE compares text: '123' finds invoice 123 and not 1234, unless
// the caller puts a wildcard in it.
QString TEntradaCega::SqlPesquisarNota()
{
    return QStringLiteral(
        "select nfcod as Codigo, nfnum as numero, nfserie as serie, parcod as Cliente, pardes "
        "as Razao, nfcadhorario as Dt_Lanc, nfvl as valor from nf join par on parcod = nfparcod "
        "join opnf on opnfcod = nfopnfcod and opnfnat = 'E' join entrcega on entrceganfcod = "
        "nfcod and entrcegasta = 'P' where cast(nfnum as varchar(254)) like :0 and nfempparcod = "
        ":1 and nfsta <> 'EX' order by nfcod");
}

int TEntradaCega::EntradaDaNota(int nfcod)
{
    return RetornaValorSQL(
               QStringLiteral("select entrcegacodigo from entrcega where entrceganfcod = :0"),
               nfcod)
        .AsInteger();
}

QString TEntradaCega::SqlNota()
{
    return QStringLiteral("select nfnum,nfserie,parcod,pardes,nfcadhorario,nfvl from nf join par "
                          "on parcod = nfparcod where nfcod = :0");
}

// ItensNota goes in twice, once for each alias of uve_base, so the row returned and the count in
// qtde obey the same invoice condition. Because of the limit of 1, qtde is what reveals an
// ambiguous barcode: if two packagings of the product share it and both are on the invoice, one
// row comes back with qtde 2.
QString TEntradaCega::SqlLocalizarProduto()
{
    return QStringLiteral(
               "select prodes, u.uvecod, u.uvedes, (select count(distinct u2.uvecod) from "
               "uve_base u2 where u2.uvecodbar = cast(:0 as varchar(254)) and u2.uveprocod = "
               "procod and u2.uvedispven = 'S' and exists (select 1 from est e2 where "
               "e2.estprocod = u2.uveprocod and e2.estempparcod = :1 and e2.estdispven = 'S') "
               "and exists (select 1 ") +
           ItensNota.arg(QStringLiteral("u2")) +
           QStringLiteral(")) as qtde, procod, u.uvecodbar from pro join uve_base u on "
                          "u.uveprocod = procod and u.uvedispven = 'S' and u.uvecodbar = cast(:0 "
                          "as varchar(254)) join est e on e.estprocod = procod and "
                          "e.estempparcod = :1 and e.estdispven = 'S' where exists (select 1 ") +
           ItensNota.arg(QStringLiteral("u")) + QStringLiteral(") limit 1");
}

// Applies the same conditions as the barcode reading (packaging and stock row marked 'S', item on
// the invoice), so a packaging chosen from this list is one the reading would also accept.
QString TEntradaCega::SqlEmbalagensProduto()
{
    return QStringLiteral(
               "select procod as \"Código\", u.uvecod as \"EmbCod\", prodes as \"Descrição\", "
               "u.uvedes as \"Embalagem\", u.uvecodbar as \"Código_Barras\", proref as "
               "\"Referência\" from pro join uve_base u on u.uveprocod = procod where procod = "
               ":0 and u.uvedispven = 'S' and exists (select 1 from est where estprocod = procod "
               "and estempparcod = :1 and estdispven = 'S') and exists (select 1 ") +
           ItensNota.arg(QStringLiteral("u")) + QStringLiteral(") order by prodes, u.uvedes");
}

void TEntradaCega::AplicarFiltro(TDMEntrCega &dm)
{
    dm.QEntrCegaI->SetFilter(FiltroContados);
    dm.QEntrCegaI->SetFiltered(true);
}

std::optional<TRecusaConfCega> TEntradaCega::LancarItem(TDMEntrCega &dm, int produto, int embalagem,
                                                        double devolvida, double conferida,
                                                        const TItemLido &lido)
{
    return SemFiltro(dm, [&]() -> std::optional<TRecusaConfCega> {
        if (produto == 0)
            return TRecusaConfCega{QStringLiteral("Informe o produto."), TFocoConfCega::Produto,
                                   true};
        if (embalagem == 0)
            return TRecusaConfCega{QStringLiteral("Informe a embalagem de venda."),
                                   TFocoConfCega::Produto, true};
        // The net quantity is what gets checked, though both figures are stored. With 10 counted
        // and 2 given back it is 8. The negated comparison also refuses a value that is not a
        // number.
        const double liquida = conferida - devolvida;
        if (!(liquida > 0))
            return TRecusaConfCega{QStringLiteral("A Qtde conferida menos a Qtde Devolvida deve "
                                                  "ser maior que zero."),
                                   TFocoConfCega::Quantidade, true};
        TQuery &i = *dm.QEntrCegaI;
        const bool existe = i.Locate(QStringLiteral("entrcegaiprocod;entrcegaiuvecod"),
                                     VarArrayOf({Variant(produto), Variant(embalagem)}));
        // The 1e-9 absorbs floating-point noise, so a net quantity equal to the invoice's passes:
        // a net 8 is accepted against 8 and refused against 7.
        if (existe && i.FieldByName(QStringLiteral("entrcegaiqtdenf")).AsFloat() < liquida - 1e-9)
            return TRecusaConfCega{
                QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!"),
                TFocoConfCega::Quantidade, true};
        auto campo = [&i](const char *nome) -> TField & {
            return i.FieldByName(QString::fromLatin1(nome));
        };
        // Counting an item again replaces its quantities instead of adding to them, and records
        // who changed it and when. The creation fields are filled on a new row alone.
        if (existe) {
            i.Edit();
            campo("entrcegaialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
            campo("entrcegaialthorario").SetAsDateTime(DataHoraServidor());
        } else {
            i.Append();
            campo("entrcegaiqtdeconfer").SetAsFloat(0);
            campo("entrcegaicadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
            campo("entrcegaicadhorario").SetAsDateTime(DataHoraServidor());
        }
        campo("entrcegaientrcegacodigo")
            .SetValue(dm.QEntrCega->FieldByName(QStringLiteral("entrcegacodigo")).Value());
        // Without a barcode in `lido` the row keeps the names it already shows; the product and
        // packaging codes below are set either way.
        if (!lido.CodigoBarras.isEmpty()) {
            campo("uvecodbar").SetAsString(lido.CodigoBarras);
            campo("uvedes").SetAsString(lido.Embalagem);
            campo("prodes").SetAsString(lido.Produto);
        }
        campo("entrcegaiprocod").SetAsInteger(produto);
        campo("entrcegaiuvecod").SetAsInteger(embalagem);
        campo("entrcegaiqtdeconfer").SetAsFloat(conferida);
        campo("entrcegaiqtdedevol").SetAsFloat(devolvida);
        i.Post();
        i.ApplyUpdates();
        i.CommitUpdates();
        return std::nullopt;
    });
}

// Works on the current row, so the caller must have the list on the item to be cleared. Both
// quantities become null rather than 0, and null does not satisfy the filter's "> 0", so the row
// drops out of the list when the filter is set again.
void TEntradaCega::LimparContagem(TDMEntrCega &dm)
{
    TQuery &i = *dm.QEntrCegaI;
    i.Edit();
    i.FieldByName(QStringLiteral("entrcegaiqtdeconfer")).Clear();
    i.FieldByName(QStringLiteral("entrcegaiqtdedevol")).Clear();
    i.Post();
    i.ApplyUpdates();
    i.CommitUpdates();
    dm.QEntrCegaAfterScroll();
    AplicarFiltro(dm);
}

void TEntradaCega::Gravar(TDMEntrCega &dm)
{
    // The test runs on the filtered list, so items that exist on the entry but have no count do
    // not satisfy it.
    if (!dm.QEntrCegaI->Active() || dm.QEntrCegaI->IsEmpty())
        throw Exception(TDMConfCega::TextoSemItens());
    TQuery &e = *dm.QEntrCega;
    if (e.State() == dsEdit || e.State() == dsInsert)
        e.Post();
    {
        // Leaving this block by an exception before Confirmar undoes the entry, the items and the
        // action text together.
        TEscopoTransacao transacao(&dm);
        e.ApplyUpdates();
        if (dm.QEntrCegaI->UpdatesPending())
            dm.QEntrCegaI->ApplyUpdates();
        ExecutaSQL(QStringLiteral("update entrcega set entrcegaacao = :0 where entrcegacodigo = "
                                  ":1"),
                   VarArrayOf({Variant(AcaoGravacao),
                               e.FieldByName(QStringLiteral("entrcegacodigo")).Value()}));
        transacao.Confirmar();
    }
    // The cached changes are marked as written only after the transaction is confirmed; doing it
    // earlier would lose them from the cache if a later statement failed.
    e.CommitUpdates();
    dm.QEntrCegaI->CommitUpdates();
    dm.QEntrCegaAfterScroll();
    AplicarFiltro(dm);
}

void TEntradaCega::Aprovar(int entrcegacodigo, const QString &banner)
{
    ExecutaSQL(QStringLiteral("update entrcega set entrcegaacao = :0, entrcegasta = :1 where "
                              "entrcegacodigo =:2 "),
               VarArrayOf({Variant(QStringLiteral("ALTERACAO - ENTRADA CEGA APROVADA NA ROTINA: ") +
                                   banner),
                           Variant(QStringLiteral("A")), Variant(entrcegacodigo)}));
}
