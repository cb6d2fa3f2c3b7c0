/*
 * Takes a sales order through its typing in the database: marking it for a user, keeping its saved
 * state, undoing the alteration and excluding it, with some checks and formats for the order
 * screens. IniciaAlteracaoPedido keeps a copy and sets pvsit to DIGITANDO, and
 * IniciaDigitacaoPedido notes in pviqtderes what each line held. DescartaPedidoDigitado later
 * restores that copy, while DesisteAlteracaoPedido cuts the served quantities back to pviqtderes.
 * The functions that undo or exclude an order lock first, then write one batch with the
 * reservation calls around the change, and confirm last.
 */
#include "sales/RotinasPedido.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/rules/PlanoPagamento.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ReservaEstoque.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/TravasPedido.h"

namespace {

// Queried at each call for the session's company, so callers in a loop should ask once. Any answer
// other than "S" means whole quantities.
bool UsaQtdeFracionada()
{
    return RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where "
                                          "confempparcod=:0"),
                           Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}

// A negative quantity is shown as zero. The whole-number mask has no thousands separator, so 1500
// appears as 1500 here, while FormataQtdeGradePV separates the thousands in the grid.
QString FormataQtdePV(double quantidade)
{
    const double q = quantidade < 0 ? 0.0 : quantidade;
    if (UsaQtdeFracionada())
        return FormatFloat(QStringLiteral("#,##0.00"), q);
    return FormatFloat(QStringLiteral("#0"), q);
}

} // namespace

int RetornaPrazoMedioPlpg(int plano)
{
    return RetornaValorSQL(QStringLiteral("select plpgpzmedio from plpg where plpgcod=:0"), plano)
        .AsInteger();
}

int RetornaNumParcPlpg(int plano)
{
    return RetornaValorSQL(QStringLiteral("select plpgnumparc from plpg where plpgcod =:0"), plano)
        .AsInteger();
}

// Gives a list ready to follow an SQL "in", parentheses included, replacing whatever `lista` held.
// 'G' is left out only when the order already has items and its operation has status C; an order
// without items gets all three.
void MontaListaOpnfStaPV(const QString &statusOperacao, const QString &canal, bool temItens,
                         QString &lista, int cliente)
{
    Q_UNUSED(canal);
    Q_UNUSED(cliente);
    if (temItens && statusOperacao == QLatin1String("C"))
        lista = QStringLiteral(" ('C','GC') ");
    else
        lista = QStringLiteral(" ('G','GC','C') ");
}

// Only adds statements to the caller's batch: running it, the locks and the transaction are the
// caller's part. The order's row stays, marked EX, which is why the next statement can still read
// the client from it.
void AdicionaExclusaoPedidoVenda(TCommandBatch &lote, int pedido, int empresa, int motivo,
                                 const QString &texto, int usuario)
{
    // A reason of 0 (none, as the invoice cancellation passes) is kept as NULL: the reasons'
    // key refuses 0.
    lote.Add(QStringLiteral("update pv set pvtmecod = :0, pvsta = 'EX', pvcbopcod = NULL, pvacao = "
                            ":1, pvalthorario = now(), pvaltusuparcod = :2 where pvcod = :3 and "
                            "pvempparcod = :4"),
             VarArrayOf({motivo > 0 ? Variant(motivo) : Variant::Null(),
                         Variant(QStringLiteral("EXCLUSAO DE PEDIDO - ") + texto), Variant(usuario),
                         Variant(pedido), Variant(empresa)}));
    // Recomputes the client's last order in this company, leaving out the one being excluded and
    // those in the listed statuses. With orders 10, 12 and 15, excluding 15 leaves 12; with none
    // left the value is 0. Each parameter occurs more than once but takes one value, in the order
    // of first occurrence: company, then order.
    lote.Add(QStringLiteral("update cli c set cliultpvcod = coalesce((select max(pvcod) from pv "
                            "where pvcliparcod = c.cliparcod and pvempparcod = :0 and pvcod <> :1 "
                            "and coalesce(pvsta, '') not in ('NC','EX','AP','RJ','RE','EP')), 0) "
                            "where cliparcod = (select pvcliparcod from pv where pvcod = :1 and "
                            "pvempparcod = :0)"),
             VarArrayOf({Variant(empresa), Variant(pedido)}));
    lote.Add(QStringLiteral("delete from descpv where descpvpvcod = :0"), pedido);
}

void ExcluirPedidoVenda(int pedido, int empresa, int motivo, const QString &texto)
{
    TEscopoTransacao transacao;
    TCommandBatch leitura(dbvux());
    TTravasPedido travas;
    travas.Empresa = empresa;
    travas.Pedidos = {pedido};
    // The client is included in the locks because the exclusion also rewrites cliultpvcod in the
    // client's row.
    travas.ClientesDosPedidos = true;
    travas.Adiciona(leitura);
    const int iExiste =
        leitura.Add(QStringLiteral("select 1 from pv where pvcod = :0 and pvempparcod = :1"),
                    VarArrayOf({Variant(pedido), Variant(empresa)}));
    leitura.Read();
    // An order that does not exist in this company ends the function silently: nothing was
    // written, and the transaction is left without Confirmar.
    if (leitura.Value(iExiste).IsNull())
        return;
    // What the order's lines held of the kept reservation is released with the deletion.
    TCommandBatch escrita(dbvux());
    // The first call must come before the statements that change the order and
    // AdicionaAjusteReservaPedido after them, so that the reservation is taken from both states.
    // All go in one batch inside the transaction.
    AdicionaGuardaReservaPedido(escrita, empresa, pedido);
    AdicionaExclusaoPedidoVenda(escrita, pedido, empresa, motivo, texto, Sessao.CodigoUsuario);
    AdicionaAjusteReservaPedido(escrita, empresa, pedido);
    escrita.Execute();
    transacao.Confirmar();
}

// Records in pviqtderes the quantity each line held when typing began, the limit that
// DesisteAlteracaoPedido later applies. A line with 8 served keeps 8 when the order is in one of
// the listed statuses and its operation is not 'C', and gets 0 otherwise; an order without an
// operation counts as not 'C'. It must run before the lines change, since running it again during
// the typing would replace the starting quantities with the typed ones.
void IniciaDigitacaoPedido(int pedido, int empresa)
{
    ExecutaSQL(QStringLiteral("update pvi set pviqtderes = case when p.pvsta in "
                              "('AA','AB','MP','MT','FN') and coalesce(o.opnfsta, '') <> 'C' then "
                              "coalesce(pvi.pviqtdeate, 0) else 0 end from pv p left join opnf o "
                              "on o.opnfcod = p.pvopnfcod where p.pvcod = :0 and p.pvempparcod = "
                              ":1 and pvi.pvipvempparcod = p.pvempparcod and pvi.pvipvcod = "
                              "p.pvcod"),
               VarArrayOf({Variant(pedido), Variant(empresa)}));
}

namespace {

// The order, (its lines,) its products' stock rows, locked on the shared connection.
void TravaPedidoEEstoque(int pedido, int empresa, bool linhas)
{
    TTravasPedido travas;
    travas.Empresa = empresa;
    travas.Pedidos = {pedido};
    travas.Linhas = linhas;
    travas.ProdutosDosPedidos = true;
    travas.Trava(dbvux());
}

} // namespace

// Gives up what an alteration added to the served quantities, without bringing back the saved copy
// as DescartaPedidoDigitado does. The order and its lines and stock rows are locked before
// anything is written.
void DesisteAlteracaoPedido(int pedido, int empresa)
{
    TEscopoTransacao transacao;
    TravaPedidoEEstoque(pedido, empresa, true);
    TCommandBatch escrita(dbvux());
    const Variant chave = VarArrayOf({Variant(pedido), Variant(empresa)});
    AdicionaGuardaReservaPedido(escrita, empresa, pedido);
    // Touches only lines served above their starting quantity. With pviqtdeate 10, pviqtderes 6
    // and a price of 2.50, the line goes to 6 and its total to 15.00; a line with 4 against 6 is
    // left alone. The minimum is repeated in the total because SQL reads the old pviqtdeate in
    // every expression of the same update.
    escrita.Add(
        QStringLiteral("update pvi set pviqtdeate = least(coalesce(pvi.pviqtdeate, 0), "
                       "coalesce(pvi.pviqtderes, 0)), pviqtdeatecar = "
                       "least(coalesce(pvi.pviqtdeatecar, 0), coalesce(pvi.pviqtderes, 0)), "
                       "pvivltotal = round(cast(least(coalesce(pvi.pviqtdeate, 0), "
                       "coalesce(pvi.pviqtderes, 0)) as numeric) * coalesce(pvi.pvivlven, 0), 2) "
                       "from pv p left join opnf o on o.opnfcod = p.pvopnfcod where p.pvcod = :0 "
                       "and p.pvempparcod = :1 and pvi.pvipvempparcod = p.pvempparcod and "
                       "pvi.pvipvcod = p.pvcod and p.pvsta in ('AA','AB','MP','MT','FN') and "
                       "coalesce(o.opnfsta, '') <> 'C' and coalesce(pvi.pviqtdeate, 0) > "
                       "coalesce(pvi.pviqtderes, 0)"),
        chave);
    // Must follow the lines' update, whose reduced quantities it sums. Freight enters both totals
    // and insurance only pvvltotalatecar: lines of 15.00, freight 5 and insurance 1 give 20.00 and
    // 21.00. An order without lines still gets a row from the sum, with 0. Unlike the update
    // before it, this one does not depend on the order's status.
    escrita.Add(QStringLiteral("update pv set pvsit = 'APROVADO', pvvltotalate = round(i.atendido, "
                               "2) + coalesce(pvvlfrete, 0), pvvltotalatecar = round(i.atendido, "
                               "2) + coalesce(pvvlfrete, 0) + coalesce(pvvlseguro, 0) from (select "
                               "coalesce(sum(cast(coalesce(pviqtdeate, 0) as numeric) * "
                               "coalesce(pvivlven, 0)), 0) as atendido from pvi where pvipvcod = "
                               ":0 and pvipvempparcod = :1) i where pvcod = :0 and pvempparcod = "
                               ":1"),
                chave);
    AdicionaAjusteReservaPedido(escrita, empresa, pedido);
    escrita.Execute();
    transacao.Confirmar();
}

// Drops what was typed in two ways, depending on whether a saved copy exists: with one, the order
// goes back to it; without one, the order was never saved and is marked EX.
void DescartaPedidoDigitado(int pedido, int empresa, const void *dono)
{
    TEscopoTransacao transacao(dono);
    // The products of the saved copy (no row: a new order never saved). Their stock rows are
    // locked with the order's own, since bringing the copy back moves their reservation too.
    const auto copia = AbreConsultaSQL(
        QStringLiteral("select coalesce(string_agg(distinct i.item ->> 'pviprocod', ','), '') "
                       "from pvgravado g left join lateral jsonb_array_elements(g.pvgitens) "
                       "i(item) on true where g.pvgempparcod = :0 and g.pvgpvcod = :1 group by "
                       "g.pvgpvcod"),
        VarArrayOf({Variant(empresa), Variant(pedido)}));
    // The "group by" makes this test work: without it the aggregate would return a row even with
    // no copy. A copy without items still gives one row with an empty text, so it counts as saved
    // and adds no product to the locks.
    const bool gravado = !copia->IsEmpty();
    TTravasPedido travas;
    travas.Empresa = empresa;
    travas.Pedidos = {pedido};
    travas.Linhas = gravado;
    travas.ProdutosDosPedidos = true;
    // The copy can name products already taken out of the typed order, which the order's own lines
    // would no longer bring into the locks. A text "12,40" adds products 12 and 40.
    if (gravado)
        for (const QString &produto :
             copia->Fields(0).AsString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            travas.Produtos.push_back(produto.toInt());
    travas.Trava(dbvux());
    TCommandBatch escrita(dbvux());
    AdicionaGuardaReservaPedido(escrita, empresa, pedido);
    if (gravado) {
        // An order saved before: only the alteration goes, never the order; the user's mark
        // with it (the one a workstation that is gone left behind).
        escrita.Add(QStringLiteral("select f_pv_restaurar_gravado(:0, :1)"),
                    VarArrayOf({Variant(empresa), Variant(pedido)}));
        // The mark is cleared only while it is this user's; one held by somebody else stays.
        escrita.Add(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvempparcod = "
                                   ":0 and pvcod = :1 and pvusuparcodalterando = :2"),
                    VarArrayOf({Variant(empresa), Variant(pedido), Variant(Sessao.CodigoUsuario)}));
    } else {
        // The new order's row is kept with status EX, which also takes it out of
        // PedidoInacabadoDoUsuario; only its descpv rows are deleted.
        escrita.Add(QStringLiteral("delete from descpv where descpvpvcod = :0"), pedido);
        escrita.Add(
            QStringLiteral("update pv set pvsta = 'EX' where pvcod = :0 and pvempparcod = :1"),
            VarArrayOf({Variant(pedido), Variant(empresa)}));
    }
    AdicionaAjusteReservaPedido(escrita, empresa, pedido);
    escrita.Execute();
    transacao.Confirmar();
}

// `balcao` chooses between the orders of channel 'BL' and those of other channels, and the highest
// code wins when several qualify. An order still without a client is not offered. In pg_locks,
// objsubid 2 identifies an advisory lock taken with two keys, and the database is compared because
// that view covers the whole server.
int PedidoInacabadoDoUsuario(int empresa, bool balcao)
{
    // The user's own order being typed: the one his mark holds, or one he entered that nobody
    // marks; never one a workstation holds in edition right now, another or this one in another
    // screen (its hold, 5005 and the code, lives while that workstation's session does).
    return RetornaValorSQL(
               QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvsit = "
                              "'DIGITANDO' and pvsta not in ('EX','FT') and pvcliparcod > 0 and "
                              "(pvusuparcodalterando = :1 or (pvusuparcodalterando = 0 and "
                              "pvcadusuparcod = :1)) and not exists (select 1 from pg_locks "
                              "where locktype = 'advisory' and classid = 5005 and objid = pvcod "
                              "and objsubid = 2 and database = "
                              "(select oid from pg_database where datname = current_database())) "
                              "and pvcanal ") +
                   (balcao ? QStringLiteral("= 'BL'") : QStringLiteral("<> 'BL'")) +
                   QStringLiteral(" order by pvcod desc limit 1"),
               VarArrayOf({Variant(empresa), Variant(Sessao.CodigoUsuario)}))
        .AsInteger();
}

// Answers true or throws; it does not return false. The checks apply only when `verificar` is set
// and the charge type's document is "BO".
bool ValidaValorMinimoBoleto(bool verificar, int tipoCobranca, int cliente, int plano,
                             double totalPedido, double totalAtendido)
{
    if (!verificar)
        return true;
    if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod = :0"), tipoCobranca)
            .AsString() != QLatin1String("BO"))
        return true;
    const int parcelas = QuantidadeParcelasPlano(plano);
    const double valorParcela = totalPedido / parcelas;
    const Variant cli = RetornaValorSQL(
        QStringLiteral("select cli_valorminbol, clidespbol from cli where cliparcod = :0"),
        cliente);
    const double minimo = cli[0].AsFloat();
    // Compares the value of one instalment: an order of 300.00 in 3 instalments gives 100.00,
    // refused when the client's minimum is 120.00.
    if (valorParcela < minimo)
        throw Exception(QStringLiteral("As parcelas deste pedido estão abaixo do valor mínimo para "
                                       "boleto!\r\nNúmero de Parcelas:") +
                        QString::number(parcelas) + QStringLiteral("\r\nValor das Parcelas: ") +
                        FormatFloat(QStringLiteral("#,##0.00"), valorParcela) +
                        QStringLiteral("\r\nValor Mínimo para Boleto: ") +
                        FormatFloat(QStringLiteral("#,##0.00"), minimo));
    // The served value must cover clidespbol once per instalment: with 3 instalments and 40.00
    // each, a served value of 90.00 is below 120.00 and is refused. An order with nothing served
    // yet skips this check.
    if (totalAtendido > 0 && parcelas > 0 && totalAtendido < parcelas * cli[1].AsFloat())
        throw Exception(
            QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto."));
    return true;
}

// Only asks and takes no mark, so the answer can change right after. TomaMarcaPedidoExclusiva and
// IniciaAlteracaoPedido test again with the row locked.
bool PedidoLivreParaEdicao(int pedido)
{
    return !(UsuarioEditandoRegistro(QStringLiteral("pedido"), pedido) > 0);
}

// Returns an empty text when the mark was taken and the refusal otherwise; a refusal leaves before
// Confirmar. Any holder refuses, even the same user, whereas IniciaAlteracaoPedido lets a user
// resume an order of their own. Without `banco` the shared connection is used.
QString TomaMarcaPedidoExclusiva(int pedido, int empresa, int usuario, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    TEscopoTransacaoEm transacao(b);
    // One round trip: the row locked and its holder read, then the mark taken only while it is
    // still 0 (with the workstation's hold, as MarcaRegistroEmEdicao takes it).
    TCommandBatch lote(b);
    const int iDono = lote.Add(
        QStringLiteral("select pvusuparcodalterando, (select pardes from par where parcod = "
                       "pvusuparcodalterando) from pv where pvcod = :0 and pvempparcod = :1 for "
                       "update"),
        VarArrayOf({pedido, empresa}));
    // An advisory lock taken twice by one session must also be released twice, so pg_locks is
    // consulted first and a lock this session already holds is not taken again. The returning part
    // runs only for an updated row, so an order marked by somebody else does not touch the lock.
    // The lock belongs to the session and outlives the transaction.
    const int iMarca = lote.Add(
        QStringLiteral("update pv set pvusuparcodalterando = :0 where pvcod = :1 and pvempparcod "
                       "= :2 and pvusuparcodalterando = 0 returning pvcod, case when exists "
                       "(select 1 from pg_locks where locktype = 'advisory' and classid = 5005 "
                       "and objid = pvcod and objsubid = 2 and pid = pg_backend_pid()) then true "
                       "else pg_try_advisory_lock(5005, pvcod) end"),
        VarArrayOf({usuario, pedido, empresa}));
    lote.Read();
    // Read by the first statement, before the update in the same batch, so this is the holder from
    // before and not the user just written.
    const Variant dono = lote.Value(iDono);
    if (dono.IsNull())
        return QStringLiteral("Pedido não encontrado.");
    if (dono.AsInteger() > 0)
        return QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo "
                              "usuário :") +
               lote.Value(iDono, 1).AsString() + QStringLiteral("!");
    if (lote.Value(iMarca).IsNull())
        return QStringLiteral("Pedido não encontrado.");
    transacao.Confirmar();
    return QString();
}

// The screen's form of TomaMarcaPedidoExclusiva: a refusal is shown as information and an
// exception as a warning. True means the mark was taken; on false the user has already been told
// why.
bool AlteraPedidoExclusivo(int pedido, int empresa)
{
    QString recusa;
    try {
        recusa = TomaMarcaPedidoExclusiva(pedido, empresa, Sessao.CodigoUsuario);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    if (!recusa.isEmpty())
        MostraMensagem(recusa, MENS_INFORMACAO);
    return recusa.isEmpty();
}

void FormataQtdeGradePV(TDBGrid &grade)
{
    TDataSource *fonte = grade.DataSource();
    TDataSet *dados = fonte ? fonte->DataSet() : nullptr;
    // A grid with no source or no dataset is left as it is, and the setting is not queried.
    if (!dados)
        return;
    const QString formato =
        UsaQtdeFracionada() ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
    // FindField lets the same routine serve datasets that have only one of the two columns.
    for (const char *nome : {"pviqtde", "pviqtdeate"})
        if (TField *campo = dados->FindField(QString::fromLatin1(nome)))
            campo->SetDisplayFormat(formato);
}

void ExibeQtdeEdit(TCustomEdit &edit, double quantidade)
{
    edit.SetText(FormataQtdePV(quantidade));
}

// Reads a list of quoted two-letter codes such as 'AB','MP' and skips in silence the parts that do
// not fit. From " 'ab', 'AB', 'X1', MP" only AB remains: the first is trimmed and capitalised, the
// second is a repeat, the third has a digit and the last has no quotes. The order of first
// appearance is kept.
QStringList StatusDisponiveisPV(const QString &confpvstadisp)
{
    QStringList status;
    for (const QString &parte : confpvstadisp.split(QLatin1Char(','))) {
        const QString item = parte.trimmed();
        if (item.size() != 4 || item.front() != QLatin1Char('\'') ||
            item.back() != QLatin1Char('\''))
            continue;
        const QString codigo = item.mid(1, 2).toUpper();
        // isLetter also accepts accented letters, so the limit of 128 is what restricts the codes
        // to plain A to Z.
        if (codigo.at(0).isLetter() && codigo.at(1).isLetter() && codigo.at(0).unicode() < 128 &&
            codigo.at(1).unicode() < 128 && !status.contains(codigo))
            status << codigo;
    }
    return status;
}

void FechaTelaPedidoMarcado(TForm *form, TDataSet *pedido, TDataSet *linhas)
{
    // The code is read before the form closes, while the dataset still has its row. A closed or
    // empty dataset gives 0, which means there is no mark to release.
    const int pvcod = pedido->Active() && !pedido->IsEmpty()
                          ? pedido->FieldByName(QStringLiteral("pvcod")).AsInteger()
                          : 0;
    FechaFormularioDataSet(form, pedido);
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
    linhas->Close();
}

// Only asks the user; recovering the order is up to the caller. The table par is joined twice, for
// client and company, hence the aliases that tell the two names apart.
bool PerguntaRecuperaPedido(int pedido, int empresa)
{
    auto q = AbreConsultaSQL(
        QStringLiteral("select pvcod, pvvltotal, cli.pardes||' (Cód: '||cli.parcod||')' as "
                       "clipardes, emp.pardes||' (Cód: '||emp.parcod||')' as emppardes from pv "
                       "join par cli on cli.parcod = pvcliparcod join par emp on emp.parcod = "
                       "pvempparcod where pvcod=:0 and pvempparcod=:1"),
        VarArrayOf({pedido, empresa}));
    const QString pergunta =
        QStringLiteral("Pedido ") + QString::number(pedido) + QStringLiteral("\r\n") +
        QStringLiteral("Empresa ") + q->FieldByName(QStringLiteral("emppardes")).AsString() +
        QStringLiteral("\r\n") + QStringLiteral("Cliente ") +
        q->FieldByName(QStringLiteral("clipardes")).AsString() + QStringLiteral("\r\n") +
        QStringLiteral("R$") +
        FormatFloat(QStringLiteral("#,##0.00"),
                    q->FieldByName(QStringLiteral("pvvltotal")).AsFloat()) +
        QStringLiteral("\r\n") + QStringLiteral("esta em digitação, deseja recuperar?");
    return MostraMensagem(pergunta, MENS_CONFIRMACAO) == mrYes;
}

// Returns an empty text when the order is ready to alter and the refusal otherwise. `emUso`, when
// given, turns true only for the refusal caused by another user or workstation, so the caller can
// tell it from a missing order or a refused status. Each refusal returns before Confirmar and
// before anything is written.
QString IniciaAlteracaoPedido(int pedido, int empresa,
                              const std::function<QString(const QString &status)> &recusaStatus,
                              bool *emUso, const void *dono)
{
    if (emUso)
        *emUso = false;
    // The status re-read, the in-use test and the mark under the order row's lock: billing,
    // loading or another workstation wait for this transaction.
    TEscopoTransacao transacao(dono);
    auto linha = AbreConsultaSQL(QStringLiteral("select pvsta, pvusuparcodalterando, pvsit from "
                                                "pv where pvcod=:0 and pvempparcod = :1 for "
                                                "update"),
                                 VarArrayOf({pedido, empresa}));
    if (linha->IsEmpty())
        return QStringLiteral("Pedido não encontrado.");
    // The caller's rule receives the status read under the lock, not the one its screen may have
    // shown earlier. An empty function accepts any status.
    QString recusa = recusaStatus
                         ? recusaStatus(linha->FieldByName(QStringLiteral("pvsta")).AsString())
                         : QString();
    if (!recusa.isEmpty())
        return recusa;
    const int usuario = linha->FieldByName(QStringLiteral("pvusuparcodalterando")).AsInteger();
    // A mark of the same user is refused only if the order is open in another workstation. With
    // mark 7, user 7 resumes an order left behind, while user 9 is refused.
    if (usuario > 0 && (usuario != Sessao.CodigoUsuario || PedidoEmEdicaoEmOutraEstacao(pedido))) {
        if (emUso)
            *emUso = true;
        return QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo "
                              "usuário :") +
               RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"), usuario)
                   .AsString() +
               QStringLiteral("!");
    }
    // An order already being typed (a new one, or an alteration resumed after its workstation
    // was gone) goes on as it is: its lines keep what they held when its typing began, and its
    // saved copy stays the one kept then.
    if (linha->FieldByName(QStringLiteral("pvsit")).AsString() != QLatin1String("DIGITANDO")) {
        // The order as saved, kept before the alteration writes over it.
        ExecutaSQL(QStringLiteral("select f_pv_guardar_gravado(:0, :1)"),
                   VarArrayOf({empresa, pedido}));
        // Once pvsit is DIGITANDO, a later call skips this block, which protects the kept copy and
        // the starting quantities from being overwritten with half-typed data.
        ExecutaSQL(QStringLiteral("update pv set pvsit = :0 where pvcod = :1 and pvempparcod = :2"),
                   VarArrayOf({QStringLiteral("DIGITANDO"), pedido, empresa}));
        IniciaDigitacaoPedido(pedido, empresa);
    }
    // Runs for a resumed order as well, and before Confirmar, so the mark is set while the row is
    // still locked.
    MarcaRegistroEmEdicao(true, QStringLiteral("pedido"), pedido, Sessao.CodigoUsuario);
    transacao.Confirmar();
    return QString();
}
