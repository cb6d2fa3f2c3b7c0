/*
 * Takes a stock count from opening to closing. AbreInventario creates the inventory in status 'AB'
 * with its product and lot rows, TomaContagem claims one of two counting slots for a user, and
 * GravaContagem stores the counts and gives the slot back. Finaliza then checks the counts and
 * either turns the stored differences into stock movements or closes the inventory without any.
 * The calls share their state through the database alone, so the writing steps test status and
 * slot again there, by row locks or by conditions in the update itself.
 */
#include "stock/ServicoInventario.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "sales/ParecerDesconto.h"

namespace {

// The slot column of count 1 or 2 (never built from typed text).
QString ColunaContagem(int contagem)
{
    // A column name cannot be a bound parameter, so it is joined into the SQL text. Only 1 and 2
    // get through; a 3 raises before any statement is put together.
    if (contagem != 1 && contagem != 2)
        throw Exception(QStringLiteral("Contagem inválida: %1.").arg(contagem));
    return QStringLiteral("inv_funparcod_contando_%1").arg(contagem);
}

// A read on the connection of the operation.
std::unique_ptr<TQuery> ConsultaInventario(TDatabase &banco, const QString &sql,
                                           const Variant &valores)
{
    // The connection matters: a "for update" read holds its locks in the transaction of the
    // connection it runs on, and sees what that transaction has already changed. The query is
    // returned open and owned by the caller, who can test Eof straight away.
    auto q = std::make_unique<TQuery>(&banco);
    q->SQL().SetText(sql);
    q->Params().SetValues(valores);
    q->Open();
    return q;
}

} // namespace

QString TServicoInventario::MensagemInventarioAberto()
{
    return QStringLiteral("Primeiramente finalize o processo de contagem que está aberto!");
}

QStringList TServicoInventario::VerificaAbertura(int empresa, bool parcial)
{
    // The refusals are gathered instead of raised one by one, so the caller can show them
    // together. An empty list means the inventory may be opened.
    QStringList recusas;
    if (ExisteRegistroSQL(QStringLiteral("select inv_id from inventario where inv_sta='AB' and "
                                         "inv_empparcod = :0 limit 1"),
                          empresa))
        recusas << MensagemInventarioAberto();
    // A partial inventory is held back only by another open one; orders in progress, blocked stock
    // and divergent stock matter to a full inventory alone.
    if (parcial)
        return recusas;
    // An aggregate without "group by" gives one row even when no order matches, so the three
    // counts come back as 0 and can be read by index. The coalesce keeps orders whose pvsit is
    // null in the count, since a bare comparison with null would drop them.
    const Variant pedidos = RetornaValorSQL(
        QStringLiteral("select count(*) filter (where pvsta = 'AA'), count(*) filter (where pvsta "
                       "= 'SP'), count(*) filter (where pvsta = 'MP') from pv where pvempparcod "
                       "= :0 and pvsta in ('AA','SP','MP') and coalesce(pvsit,'') <> "
                       "'DIGITANDO'"),
        empresa);
    if (pedidos[0].AsInteger() + pedidos[1].AsInteger() + pedidos[2].AsInteger() > 0)
        recusas << QStringLiteral("Inventário não pode ser aberto pois existem pedidos em "
                                  "andamento.\r\n") +
                       pedidos[0].AsString() + QStringLiteral(": APROVADOS\r\n") +
                       pedidos[1].AsString() + QStringLiteral(": EM SEPARAÇÃO\r\n") +
                       pedidos[2].AsString() +
                       QStringLiteral(": EM CARREGAMENTO(S)\r\nÉ necessário finalizar os pedidos "
                                      "para dar andamento ao processo de inventário.");
    if (ExisteRegistroSQL(QStringLiteral("select 1 from est where estempparcod = :0 and "
                                         "estqtdebloq > 0 limit 1"),
                          empresa))
        recusas << QStringLiteral("Existem produtos com estoque aguardando atualização da "
                                  "entrada.\r\n") +
                       RetornaValorSQL(QStringLiteral("select count(*) from nf where nfempparcod "
                                                      "= :0 and nfsta = 'NA'"),
                                       empresa)
                           .AsString() +
                       QStringLiteral(": NOTAS\r\nÉ necessário primeiro realizar a liberação do "
                                      "estoque das notas de entrada.\r\nAcesse rotina \"404 - "
                                      "Atualização de Entrada\".");
    if (ExisteRegistroSQL(QStringLiteral("select 1 from est where estempparcod = :0 and "
                                         "estqtdediverg > 0 limit 1"),
                          empresa))
        recusas << QStringLiteral("Existem produtos com estoque 'DIVERGENTE'.\r\nÉ necessário "
                                  "analizar os produtos para dar andamento ao processo de "
                                  "inventário.");
    return recusas;
}

int TServicoInventario::AbreInventario(int empresa, int usuario, bool parcial,
                                       const TFiltroInventario &filtro)
{
    // This check runs before the transaction starts, so another user may still open an inventory
    // between it and the insert; the catch around the insert deals with that case.
    const QStringList recusas = VerificaAbertura(empresa, parcial);
    if (!recusas.isEmpty())
        throw Exception(recusas.join(QStringLiteral("\r\n")));

    // Header, items and lots are written inside one scope, and Confirmar is reached only after the
    // last insert. An exception on the way, such as the one for filters that match nothing, leaves
    // the scope unconfirmed.
    TEscopoTransacao transacao(&filtro);
    int codigo = 0;
    try {
        // The subquery puts the id of the company's latest inventory in status 'FA' into
        // inv_ultcont; max over no rows is null, so the company's first inventory gets null there.
        codigo = RetornaValorSQL(
                     QStringLiteral("insert into inventario (inv_empparcod,inv_dt,inv_usrid,"
                                    "inv_sta,inv_ultcont,inv_parcial) values (:0,now(),:1,'AB',"
                                    "(select max(inv_id) from inventario where inv_sta = 'FA' and "
                                    "inv_empparcod = :2),:3) returning inv_id"),
                     VarArrayOf({empresa, usuario, empresa,
                                 parcial ? QStringLiteral("S") : QStringLiteral("N")}))
                     .AsInteger();
    } catch (const EDatabaseError &e) {
        // 23505 is PostgreSQL's code for a unique violation. An opening that lost the race after
        // passing VerificaAbertura gets the same text as the ordinary refusal, and other database
        // errors go on unchanged.
        if (e.SqlState() == QLatin1String("23505"))
            throw Exception(MensagemInventarioAberto());
        throw;
    }

    // The items: every condition bound, in the order the placeholders appear.
    QList<Variant> valores{codigo, empresa};
    // Binds a value and returns its placeholder. The number is taken after the append, so it is
    // the value's own index; codigo and empresa already hold 0 and 1, and the first filter in use
    // becomes :2.
    auto parametro = [&valores](const Variant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    // The join with fpe leaves out products that have no supplier row of type 'P', which is what
    // the last hint of the "no products" message is about. A null estforalinha counts as 'N', so
    // such products are kept.
    QString sql = QStringLiteral(
        "insert into itens_inventario (i_inv_id, i_proid, i_estempparcod) select :0, estprocod, "
        "estempparcod from est join pro on procod = estprocod join fpe on fpeprocod = procod and "
        "fpeempparcod = estempparcod and fpetipo = 'P' where estempparcod = :1 and "
        "coalesce(estforalinha,'N') = 'N' ");
    const std::pair<int, const char *> condicoes[] = {
        {filtro.Fornecedor, "fpeforparcod"}, {filtro.Aplicacao, "estappcod"},
        {filtro.Departamento, "prodeppcod"}, {filtro.Secao, "prosecpcod"},
        {filtro.Categoria, "procatcod"},     {filtro.Subcategoria, "proscatcod"},
        {filtro.Marca, "promarcascod"},      {filtro.Familia, "profamcod"}};
    // A code of 0 or less means the filter is off. With Fornecedor 12 and Marca 7 the text gains
    // "and fpeforparcod = :2 and promarcascod = :3", and valores ends as codigo, empresa, 12, 7.
    for (const auto &[codigoFiltro, coluna] : condicoes)
        if (codigoFiltro > 0)
            sql += QStringLiteral("and ") + QString::fromLatin1(coluna) + QStringLiteral(" = ") +
                   parametro(codigoFiltro) + QLatin1Char(' ');
    if (filtro.SomenteDisponiveis)
        sql += QStringLiteral("and estdispven = 'S' ");
    // The product list travels as one parameter cast to an integer array, so it takes a single
    // placeholder however many products it has. An empty list sets no restriction.
    if (!filtro.Produtos.empty())
        sql += QStringLiteral("and procod = any (cast(") +
               parametro(ListaInteirosSQL(filtro.Produtos)) + QStringLiteral(" as integer[])) ");
    // The number of inserted rows is the test: an inventory without items is refused here, before
    // its lots are written.
    if (dbvux().Execute(sql, VarArrayOf(valores)) == 0)
        throw Exception(QStringLiteral("Não foram encontrados produtos para os filtros "
                                       "selecionados.\r\rVerifique os filtros e selecione "
                                       "novamente.\r\rVerifique se os produtos selecionas tem pelo "
                                       "menos um FORNECEDOR cadastrado."));
    // Every lot of every stocked product of the company, whatever the filters.
    ExecutaSQL(QStringLiteral("insert into ilotes_inventario (ilinvcod,ilprocod,illotecod,"
                              "ilestempparcod) select :0,loteprocod,lotecod,estempparcod from est "
                              "join lote on loteprocod = estprocod and estempparcod = :1"),
               VarArrayOf({codigo, empresa}));
    transacao.Confirmar();
    return codigo;
}

// Claims the slot with one conditional update, so no other user can come in between the test and
// the taking. For user 7 the update succeeds while the slot holds 0 or 7, which lets the same user
// come back to a count already begun; a slot holding 9 changes no row and leads to the refusals
// below.
void TServicoInventario::TomaContagem(int inventario, int contagem, int usuario, TDatabase *banco)
{
    TDatabase &db = banco ? *banco : dbvux();
    const QString coluna = ColunaContagem(contagem);
    if (db.Execute(QStringLiteral("update inventario set ") + coluna +
                       QStringLiteral(" = :0 where inv_id = :1 and inv_sta = 'AB' and ") + coluna +
                       QStringLiteral(" in (0, :2)"),
                   VarArrayOf({usuario, inventario, usuario})) > 0)
        return;
    // The claim has already failed at this point, and this read only decides which message to
    // raise. The left join keeps the inventory row even when the slot's code has no match in par.
    auto dono = ConsultaInventario(
        db,
        QStringLiteral("select i.") + coluna +
            QStringLiteral(", p.pardes from inventario i left join par p on p.parcod = i.") +
            coluna + QStringLiteral(" where i.inv_id = :0"),
        inventario);
    // A missing inventory and a free slot share this message. A free slot here means that the
    // inventory is no longer in status 'AB', or that the slot was released between the two
    // statements.
    if (dono->Eof() || dono->Fields(0).AsInteger() <= 0)
        throw Exception(QStringLiteral("Não há nenhuma contagem em aberto."));
    throw Exception(
        QStringLiteral("A contagem %1 já está sendo realizada pelo usuário: ").arg(contagem) +
        dono->Fields(0).AsString() + QStringLiteral(" - ") + dono->Fields(1).AsString());
}

// The slot is cleared only while it still holds this user's code, so a late release cannot take
// the count away from someone who has claimed it since.
void TServicoInventario::LiberaContagem(int inventario, int contagem, int usuario)
{
    const QString coluna = ColunaContagem(contagem);
    ExecutaSQL(QStringLiteral("update inventario set ") + coluna +
                   QStringLiteral(" = 0 where inv_id = :0 and ") + coluna + QStringLiteral(" = :1"),
               VarArrayOf({inventario, usuario}));
}

namespace {

// Anything within 1e-9 of zero counts as no difference. Sums of doubles leave such residue: 0.3 -
// 0.1 - 0.2 is not exactly 0, and must not become a stock movement.
bool DiferencaInventario(double d)
{
    return d > 1e-9 || d < -1e-9;
}

const QString HistoricoContagem = QStringLiteral("LANCAMENTO DE CONTAGEM DE ESTOQUE");

} // namespace

QString TServicoInventario::MensagemPiso(bool lote, double soma, double contagem)
{
    return QStringLiteral("As quantidades das contagens não podem ser menores do que a soma das "
                          "quantidades reservadas, bloqueadas e pendentes para esse ") +
           (lote ? QStringLiteral("Lote") : QStringLiteral("produto")) +
           QStringLiteral(".\r\nSoma: ") + FloatToStr(soma) + QStringLiteral("\r\nContagem: ") +
           FloatToStr(contagem);
}

// The floor is what a count may not go below: 5 reserved, 2 blocked and 1 pending make 8, with
// null parts taken as 0. Finaliza works out the same sum in its own item query, under its locks,
// so a change to the formula has to be made in both places.
double TServicoInventario::PisoProduto(int empresa, int produto)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(estqtderes,0) + coalesce(estqtdebloq,0) "
                                          "+ coalesce(estqtdepend,0) from est where estempparcod = "
                                          ":0 and estprocod = :1"),
                           VarArrayOf({empresa, produto}))
        .AsFloat();
}

// For a lot the floor is the pending quantity alone, without the reserved and blocked parts that a
// product's floor has.
double TServicoInventario::PisoLote(int empresa, int produto, int lote)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(estloteqtdepend,0) from estlote where "
                                          "estloteempparcod = :0 and estloteprocod = :1 and "
                                          "estlotelotecod = :2"),
                           VarArrayOf({empresa, produto, lote}))
        .AsFloat();
}

// Returns the text for the first mismatch by product description, or an empty string when there is
// none. Only products under lot control that have lot rows in this inventory are compared. A null
// count is taken as 0, so an uncounted product whose lots add up to 4 is reported. Finaliza passes
// its own connection, so that the check runs inside its transaction.
QString TServicoInventario::VerificaLotes(int inventario, int empresa, TDatabase *banco)
{
    TDatabase &db = banco ? *banco : dbvux();
    auto q = ConsultaInventario(
        db,
        QStringLiteral("select i.i_proid, p.prodes, coalesce(i.i_qtde1,0), l.soma from "
                       "itens_inventario i join est e on e.estempparcod = i.i_estempparcod and "
                       "e.estprocod = i.i_proid and e.estusacontrolelote = 'S' join pro p on "
                       "p.procod = i.i_proid join (select ilprocod, sum(coalesce(ilqtde1,0)) as "
                       "soma from ilotes_inventario where ilinvcod = :0 group by ilprocod) l on "
                       "l.ilprocod = i.i_proid where i.i_inv_id = :0 and i.i_estempparcod = :1 "
                       "and abs(coalesce(i.i_qtde1,0) - l.soma) > 1e-9 order by p.prodes limit 1"),
        VarArrayOf({inventario, empresa}));
    if (q->Eof())
        return QString();
    return QStringLiteral("A Quatidade informada no produto é diferente das quantidades "
                          "informadas no(s) lote(s).\r\nProduto: ") +
           q->Fields(0).AsString() + QStringLiteral(" - ") + q->Fields(1).AsString() +
           QStringLiteral("\r\nQtde. Produto: ") +
           FormatFloat(QStringLiteral("#,##0.00"), q->Fields(2).AsFloat()) +
           QStringLiteral("\r\nQtde. Lote   : ") + FloatToStr(q->Fields(3).AsFloat());
}

bool TServicoInventario::ContagemInformada(int inventario, bool zerarEstoque)
{
    // With zerarEstoque the answer is true before any query runs, since finishing then treats
    // uncounted items as counted at 0.
    return zerarEstoque ||
           ExisteRegistroSQL(QStringLiteral("select 1 from itens_inventario where i_inv_id = :0 "
                                            "and (i_qtde1 is not null or i_qtdecont is not null) "
                                            "limit 1"),
                             inventario) ||
           ExisteRegistroSQL(
               QStringLiteral("select 1 from ilotes_inventario where ilinvcod = :0 limit 1"),
               inventario);
}

// Null and 0 compare as equal, so an item that neither count touched does not diverge, while 5 in
// the first count and nothing in the second does.
bool TServicoInventario::ItensDivergentes(int inventario)
{
    return ExisteRegistroSQL(QStringLiteral("select 1 from itens_inventario where i_inv_id = :0 "
                                            "and coalesce(i_qtde1,0) <> coalesce(i_qtde2,0) "
                                            "limit 1"),
                             inventario);
}

bool TServicoInventario::LotesDivergentes(int inventario)
{
    return ExisteRegistroSQL(QStringLiteral("select 1 from ilotes_inventario where ilinvcod = :0 "
                                            "and coalesce(ilqtde1,0) <> coalesce(ilqtde2,0) "
                                            "limit 1"),
                             inventario);
}

// Takes its locks in a fixed order, the inventory row and then the stock rows, and reads the items
// only after that. When the count is applied, the writes wait in a batch until every check has
// passed, so a refusal for one product comes before any change to the stock. Returns the number of
// movements sent, or 0 when the inventory is closed without applying the count.
int TServicoInventario::Finaliza(const TFinalizacao &f, TDatabase *banco)
{
    TDatabase &db = banco ? *banco : dbvux();
    TTransactionScope transacao(db);
    // 1. The inventory row, its status checked under the lock.
    auto inv = ConsultaInventario(db,
                                  QStringLiteral("select inv_sta, inv_parcial from inventario "
                                                 "where inv_id = :0 and inv_empparcod = :1 for "
                                                 "update"),
                                  VarArrayOf({f.Inventario, f.Empresa}));
    // A second finishing of the same inventory waits for the row lock and then finds the status
    // changed, so the movements are not sent twice. An unknown id, or an inventory of another
    // company, gets the same refusal.
    if (inv->Eof() || inv->Fields(0).AsString() != QLatin1String("AB"))
        throw Exception(QStringLiteral("Este inventário já foi finalizado."));
    const bool rotativo = inv->Fields(1).AsString() == QLatin1String("S");
    // Without Aplicar the inventory closes as 'FN' and the stock stays untouched; 'FA' is kept for
    // a count that was applied, and AbreInventario looks for 'FA' alone when it seeks the previous
    // inventory.
    if (!f.Aplicar) {
        db.Execute(QStringLiteral("update inventario set inv_sta=:0,INV_USRFINID=:1 where "
                                  "inv_id=:2 and inv_empparcod=:3"),
                   VarArrayOf({QStringLiteral("FN"), f.Usuario, f.Inventario, f.Empresa}));
        transacao.Commit();
        return 0;
    }

    // 2. The stock rows of every product it moves, in product order.
    const QString zerar = f.ZerarEstoque ? QStringLiteral("S") : QStringLiteral("N");
    // The lock query and the item query share this condition, so the items read are among those
    // locked. Both must therefore bind zerar as :2 and name the item table i. With 'S' every item
    // of the inventory qualifies, otherwise only those with a count or a difference.
    const QString movidos = QStringLiteral(
        "(:2 = 'S' or i.i_qtde1 is not null or i.i_qtdecont is not null or i.i_dif_estoque is "
        "not null or i.i_dif_estoque_cont is not null)");
    // Taking the locks in product order keeps two finishings from each waiting on the other's
    // rows. The union brings in products that move only through their lots. The returned query is
    // dropped at once, which is fine because row locks belong to the transaction and last until it
    // ends.
    ConsultaInventario(
        db,
        QStringLiteral("select 1 from est where estempparcod = :0 and estprocod in (select "
                       "i.i_proid from itens_inventario i where i.i_inv_id = :1 and "
                       "i.i_estempparcod = :0 and ") +
            movidos +
            QStringLiteral(" union select ilprocod from ilotes_inventario where ilinvcod = :1 "
                           "and (ildifestoque is not null or ilqtdecont is not null)) order by "
                           "estprocod for update"),
        VarArrayOf({f.Empresa, f.Inventario, zerar}));
    // GravaContagem also begins by locking the inventory row, so the counts it saves cannot change
    // between this check and the movements.
    const QString lotes = VerificaLotes(f.Inventario, f.Empresa, &db);
    if (!lotes.isEmpty())
        throw Exception(lotes);

    // 3. The items under those locks: floors, zeroing, movements.
    auto itens = ConsultaInventario(
        db,
        QStringLiteral("select i.i_proid, i.i_qtde1, i.i_dif_estoque, i.i_dif_estoque_cont, "
                       "coalesce(e.estqtde,0), coalesce(e.estqtdecont,0), coalesce(e.estqtderes,0) "
                       "+ coalesce(e.estqtdebloq,0) + coalesce(e.estqtdepend,0), u.uvecod, "
                       "u.uvedes, u.uveun from itens_inventario i join est e on e.estempparcod = "
                       "i.i_estempparcod and e.estprocod = i.i_proid join pro p on p.procod = "
                       "i.i_proid left join lateral (select uvecod, uvedes, uveun from uve where "
                       "uveprocod = i.i_proid and uvetipo = 'P' order by uvecod limit 1) u on "
                       "true where i.i_inv_id = :0 and i.i_estempparcod = :1 and ") +
            movidos + QStringLiteral(" order by p.prodes, i.i_proid"),
        VarArrayOf({f.Inventario, f.Empresa, zerar}));
    // Only the product movements carry the " ROTATIVO" ending of a partial inventory; the lot
    // movements further down use HistoricoContagem as it is.
    const QString historico =
        rotativo ? HistoricoContagem + QStringLiteral(" ROTATIVO") : HistoricoContagem;
    // Sent in this order: the zeroed items, the snapshot (before any movement changes the rows),
    // the movements, the inventory row.
    TCommandBatch lote(db);
    // Movements are collected apart from the batch because they have to follow the snapshot, which
    // is added only after the item loop. Their number is also the method's result.
    std::vector<std::pair<QString, Variant>> estoques;
    // Queues one movement, or none for a difference of zero. The sign becomes the direction and
    // the quantity is sent without it: 7 counted against a stock of 10 is -3, sent as 'S' with 3,
    // while +3 would go as 'E'. The status 'G' goes with i_dif_estoque and 'C' with
    // i_dif_estoque_cont.
    auto movimento = [&](int produto, const Variant &uve, double d, const char *status) {
        if (!DiferencaInventario(d))
            return;
        estoques.emplace_back(
            QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                           "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as "
                           "text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                           "text),:11,:12,:13,:14,cast(:15 as text));"),
            VarArrayOf({f.Empresa, produto, uve[0], uve[1], uve[2], 1,
                        d > 0 ? QStringLiteral("E") : QStringLiteral("S"),
                        QString::fromLatin1(status), d < 0 ? -d : d, f.Origem, historico,
                        f.Inventario, f.Usuario, f.Empresa, 0,
                        QStringLiteral("CONTAGEM ESTOQUE")}));
    };
    for (; !itens->Eof(); itens->Next()) {
        const int produto = itens->Fields(0).AsInteger();
        const double estoque = itens->Fields(4).AsFloat(), contabil = itens->Fields(5).AsFloat(),
                     piso = itens->Fields(6).AsFloat();
        // The unit comes from a left join, so a product without a unit of type 'P' still moves,
        // with nulls in these three values.
        const Variant uve = VarArrayOf(
            {itens->Fields(7).Value(), itens->Fields(8).Value(), itens->Fields(9).Value()});
        Variant difEstoque = itens->Fields(2).Value(), difContabil = itens->Fields(3).Value();
        // Null means not counted, which differs from a count of 0: the latter goes to the other
        // branch and has to respect the floor.
        if (itens->Fields(1).IsNull()) {
            if (!f.ZerarEstoque) {
                // Only a book count: the management stock is not touched.
                movimento(produto, uve, difContabil.IsNull() ? 0 : difContabil.AsFloat(), "C");
                continue;
            }
            // Zeroing an uncounted item amounts to counting it as 0, so a reserved, blocked or
            // pending quantity on one product refuses the whole finishing.
            if (piso > 1e-9)
                throw Exception(MensagemPiso(false, piso, 0));
            // The differences come from the stock just read under the lock: a stock of 12 gives
            // -12, which movimento sends as an exit of 12.
            difEstoque = -estoque;
            difContabil = -contabil;
            // The differences are stored on the item row as well, ahead of the snapshot in the
            // batch. The snapshot takes only rows with a difference, so without this step the
            // zeroed items would be left out of it.
            lote.Add(QStringLiteral("update itens_inventario set i_qtde1 = 0, i_qtde2 = 0, "
                                    "i_qtdecont = 0, i_dif_estoque = :0, i_dif_estoque_cont = :1 "
                                    "where i_inv_id = :2 and i_proid = :3 and i_estempparcod = "
                                    ":4"),
                     VarArrayOf({difEstoque, difContabil, f.Inventario, produto, f.Empresa}));
        } else if (itens->Fields(1).AsFloat() < piso - 1e-9) {
            throw Exception(MensagemPiso(false, piso, itens->Fields(1).AsFloat()));
        }
        // A counted item moves by the difference stored for it earlier, not by one worked out
        // again from the stock read here. If -3 was stored, 3 go out whatever estqtde is now.
        movimento(produto, uve, difEstoque.IsNull() ? 0 : difEstoque.AsFloat(), "G");
        movimento(produto, uve, difContabil.IsNull() ? 0 : difContabil.AsFloat(), "C");
    }
    // The snapshot of the stock rows (locked) of the items with a difference.
    lote.Add(QStringLiteral("update itens_inventario i set i_estqtde = e.estqtde, i_estqtderes = "
                            "e.estqtderes, i_estqtdebloq = e.estqtdebloq, i_estqtdepend = "
                            "e.estqtdepend, i_estqtdiverg = e.estqtdediverg, i_estqtdecont = "
                            "e.estqtdecont from est e where e.estempparcod = i.i_estempparcod and "
                            "e.estprocod = i.i_proid and i.i_inv_id = :0 and i.i_estempparcod = :1 "
                            "and (i.i_dif_estoque is not null or i.i_dif_estoque_cont is not "
                            "null)"),
             VarArrayOf({f.Inventario, f.Empresa}));
    auto lotesInv = ConsultaInventario(
        db,
        QStringLiteral("select l.ilprocod, l.illotecod, l.ildifestoque, u.uvecod, u.uvedes, "
                       "u.uveun from ilotes_inventario l join lote t on t.lotecod = l.illotecod "
                       "left join lateral (select uvecod, uvedes, uveun from uve where uveprocod "
                       "= l.ilprocod and uvetipo = 'P' order by uvecod limit 1) u on true where "
                       "l.ilinvcod = :0 and (l.ildifestoque is not null or l.ilqtdecont is not "
                       "null) order by t.lotedes, l.illotecod"),
        f.Inventario);
    for (; !lotesInv->Eof(); lotesInv->Next()) {
        const double d = lotesInv->Fields(2).AsFloat();
        if (!DiferencaInventario(d))
            continue;
        // A lot sends at most one movement, with the status fixed at 'G': an ildifestoque of 4
        // goes as 'E' with 4. The lot's code is the :6 that the product call does not have.
        estoques.emplace_back(
            QStringLiteral("select f_insert_estlotemv(:0, :1, :2, cast(:3 as text), cast(:4 "
                           "as text), cast(:5 as numeric),:6, cast(:7 as text), cast(:8 as "
                           "text), cast(:9 as numeric),cast(:10 as text), cast(:11 as "
                           "text), :12, :13) "),
            VarArrayOf({f.Empresa, lotesInv->Fields(0).AsInteger(), lotesInv->Fields(3).Value(),
                        lotesInv->Fields(4).Value(), lotesInv->Fields(5).Value(), 1,
                        lotesInv->Fields(1).AsInteger(),
                        d > 0 ? QStringLiteral("E") : QStringLiteral("S"), QStringLiteral("G"),
                        d < 0 ? -d : d, f.Origem, HistoricoContagem, f.Inventario, f.Usuario}));
    }
    for (const auto &[sql, valores] : estoques)
        lote.Add(sql, valores);
    // The status changes last in the batch, and inv_dt is overwritten with the time of finishing,
    // so it no longer tells when the inventory was opened.
    lote.Add(QStringLiteral("update inventario set inv_sta=:0,INV_USRFINID=:1,inv_dt=now() where "
                            "inv_id=:2 and inv_empparcod=:3 "),
             VarArrayOf({QStringLiteral("FA"), f.Usuario, f.Inventario, f.Empresa}));
    lote.Execute();
    // The stock rows stay locked until here, so others see the movements, the snapshot and the new
    // status appear together.
    transacao.Commit();
    return int(estoques.size());
}

// No lock is taken, so the inventory may be closed before the caller uses the id; GravaContagem
// looks it up again with "for update" for that reason.
int TServicoInventario::InventarioAberto(int empresa)
{
    return RetornaValorSQL(QStringLiteral("select inv_id from inventario where inv_sta='AB' and "
                                          "inv_empparcod = :0 limit 1"),
                           empresa)
        .AsInteger();
}

// Finds the company's open inventory by itself, then queues one update for each listed product and
// the release of the slot, all in one batch. Products missing from the list keep the values they
// had, while a listed product with Informada false has that round's count set back to null.
// Returns the inventory's id.
int TServicoInventario::GravaContagem(int empresa, int contagem, int usuario,
                                      const std::vector<TContagemProduto> &produtos)
{
    const QString coluna = ColunaContagem(contagem);
    TEscopoTransacao transacao(&produtos);
    // The inventory row first (the finishing takes it first too).
    const int inventario =
        RetornaValorSQL(QStringLiteral("select inv_id from inventario where inv_sta='AB' and "
                                       "inv_empparcod = :0 limit 1 for update"),
                        empresa)
            .AsInteger();
    if (inventario <= 0)
        throw Exception(QStringLiteral("Primeiramente deve se iniciar o processo de contagem na "
                                       "tela Controle de Estoque."));
    TCommandBatch lote(dbvux());
    lote.Add(QStringLiteral("update inventario set inv_ultcont=:0 where inv_id=:1"),
             VarArrayOf({contagem, inventario}));
    for (const TContagemProduto &p : produtos) {
        // The first count alone sets I_DIF_ESTOQUE, from the stock figure the caller supplies: 7
        // counted with Estoque 10 stores -3, the amount Finaliza later moves. Clearing the first
        // count clears the difference too, so that no movement is left behind from a withdrawn
        // count. The second count only feeds the comparison in ItensDivergentes.
        if (contagem == 1 && p.Informada)
            lote.Add(QStringLiteral("update Itens_inventario set i_qtde1=:0,i_usr1=:1,"
                                    "I_DIF_ESTOQUE=:2 where i_inv_id=:3 and i_proid=:4"),
                     VarArrayOf(
                         {p.Quantidade, usuario, p.Quantidade - p.Estoque, inventario, p.Produto}));
        else if (contagem == 1)
            lote.Add(QStringLiteral("update Itens_inventario set i_qtde1=null,i_usr1=:0,"
                                    "I_DIF_ESTOQUE=null where i_inv_id=:1 and i_proid=:2"),
                     VarArrayOf({usuario, inventario, p.Produto}));
        else if (p.Informada)
            lote.Add(QStringLiteral("update Itens_inventario set i_qtde2=:0,i_usr2=:1 where "
                                    "i_inv_id=:2 and i_proid=:3"),
                     VarArrayOf({p.Quantidade, usuario, inventario, p.Produto}));
        else
            lote.Add(QStringLiteral("update Itens_inventario set i_qtde2=null,i_usr2=:0 where "
                                    "i_inv_id=:1 and i_proid=:2"),
                     VarArrayOf({usuario, inventario, p.Produto}));
    }
    // The condition is the one LiberaContagem uses, but here the release travels in the same batch
    // as the counts, so the slot is not given up before they are saved.
    lote.Add(QStringLiteral("update inventario set ") + coluna +
                 QStringLiteral(" = 0 where inv_id = :0 and ") + coluna + QStringLiteral(" = :1"),
             VarArrayOf({inventario, usuario}));
    lote.Execute();
    transacao.Confirmar();
    return inventario;
}
