/*
 * Checks a basket sales order and saves it in one transaction. Both public steps go through
 * VerificaRegras; Gravar calls it after taking row locks, so its answer still holds when the rows
 * are written. Itens turns the screen's lines into order items, with Componentes reading a
 * basket's contents and RateiaCesta sharing out its value. The order data in p_ is only read, so
 * the number drawn for a new order lives in a local of Gravar and is returned from there. The set
 * of products gathered before the writes drives both the stock locks and the closing reservation
 * recount.
 */
#include "sales_queries/basket/ServicoGravacaoPVCB.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/text/Valores.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/ServicoGravacaoPV.h"
#include "sales/TravaEstoque.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Rounds to the given number of decimals, halves going away from zero: 12.3456 with 2 gives
// 1234.56, then 1235, then 12.35.
double Arredonda(double v, int casas)
{
    const double f = std::pow(10.0, casas);
    return std::round(v * f) / f;
}

// Amounts are compared and summed as whole cents because doubles that print alike may differ in
// their last bits; 20.10 becomes 2010.
qint64 Centavos(double v)
{
    return std::llround(v * 100.0);
}

// Zero or a negative code means "not filled in" on the order and must reach the database as NULL,
// not as a code 0.
Variant CodigoOuNulo(int codigo)
{
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

bool Nulo(const Variant &v)
{
    return v.IsNull() || v.IsEmpty();
}

Variant TextoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? Variant::Null() : Variant(texto);
}

// This text is concatenated into the SQL rather than bound, so it has to remain a complete
// parenthesised list of quoted literals.
const QString StatusAlteraveis = QStringLiteral("('CA','EP','AP','AA','MP','RJ','RE')");

const QString TextoIndisponivel =
    QStringLiteral("Este pedido não mais está disponível para alteração.");

// Shared by the check before the write and by the handler of the unique violation in Gravar, so
// the user reads the same refusal either way.
QString TextoOrdemImportada(int outro)
{
    return QStringLiteral("Ordem de produção já importada no pedido: ") + QString::number(outro);
}

// The client's available limit with this order's own stored attended total added back when
// f_calc_clilimdisp counted it (a stock-holding status, no guarantor). :0 company, :1 client,
// :2 order.
const QString SqlCreditoDisponivel = QStringLiteral(
    "select coalesce((select f_calc_clilimdisp(:0, cliparcod) from cli where cliparcod = :1), "
    "0) + coalesce((select pvvltotalate from pv where pvcod = :2 and pvempparcod = :0 and "
    "pvcliparcod = :1 and pvsta in ('AA','AB','MP','MT','FN') and coalesce(pvavalparcod, 0) < "
    "1), 0)");

} // namespace

TServicoGravacaoPVCB::TServicoGravacaoPVCB(TPedidoGravacaoPVCB pedido) : p_(std::move(pedido)) {}

// Parameters :0 to :4 go to f_preco, :5 is the company and :6 the basket product. The left join
// keeps a component that has no price, while the inner joins drop one without a stock row in the
// company or without a 'P' packaging. The order by description also decides which component comes
// first and so takes the rounding rest in RateiaCesta.
QString TServicoGravacaoPVCB::SqlComposicaoCesta()
{
    return QStringLiteral(
        "select * from cbi join pro on procod=cbiitemprocod join est on estprocod=cbiitemprocod "
        "join uve on uveprocod=cbiitemprocod and uvetipo='P' left join f_preco(:0,:1,:2,:3,:4) "
        "on fprprocod=cbiitemprocod and fprembcod=uvecod where estempparcod=:5 and "
        "cbicbprocod=:6 order by prodes");
}

// Here :0 is the basket product, :1 the company and :2 the production order. Quantities and prices
// come from the production order's own rows (opimp), so f_preco has no part in them.
QString TServicoGravacaoPVCB::SqlMateriasPrimasOP()
{
    return QStringLiteral(
        "select procod, prodes, uvecod, uvedes, uveun, uvemult, opimpqtde, opimpvl, opimpvlven, "
        "estcustocompra, estcustoreal, opimppercdesc from op join opi on opiopcod = opcod join "
        "opimp on opimpopiopcod = opcod and opiprocod = opimpopiprocod join pro on procod = "
        "opimpprocod join est on estprocod = procod and estempparcod = opempparcod join uve on "
        "uveprocod = procod and uvetipo = 'P' where opimpopiprocod = :0 and estempparcod = :1 "
        "and opcod = :2 order by prodes");
}

// Each line is rounded before it is added, as the items are, so the header agrees with them. Three
// lines of 1 x 1.334 give 3 x 1.33 = 3.99, where rounding only the sum 4.002 would give 4.00.
double TServicoGravacaoPVCB::ValorTotal() const
{
    double total = 0;
    for (const TLinhaPVCB &l : p_.Linhas)
        total += Arredonda(l.Quantidade * l.ValorVenda, 2);
    return Arredonda(total + p_.ValorFrete + p_.ValorSeguro, 2);
}

// Compares the lines' stored totals, taken before the discount, with quantity times sale value: a
// line of 100.00 now sold as 2 x 45.00 gives 10.00. Freight and insurance stay out of it.
double TServicoGravacaoPVCB::ValorDesconto() const
{
    double antes = 0, depois = 0;
    for (const TLinhaPVCB &l : p_.Linhas) {
        antes += l.ValorTotal;
        depois += Arredonda(l.Quantidade * l.ValorVenda, 2);
    }
    // A sale value raised above the original would make the difference negative; it is recorded as
    // no discount.
    return std::max(0.0, Arredonda(antes - depois, 2));
}

// Worked example: 1 basket at 10.00 with three components of factor 1 priced 1.00 each. The ratio
// is 10 / 3, each sale value becomes 3.3333 and each total 3.33; they sum to 999 cents against a
// target of 1000, so the first component ends with 3.34. Call it once per list: it overwrites the
// factors with quantities, and a second call would take those for factors.
void TServicoGravacaoPVCB::RateiaCesta(const TLinhaPVCB &linha, std::vector<TItemPVCB> &componentes)
{
    // The price of one basket at the components' own prices. It must be summed before the loop
    // below replaces the factors and prices it is built from.
    double somaPrecos = 0;
    for (const TItemPVCB &c : componentes)
        somaPrecos += c.ValorVenda * c.Quantidade;
    // With no priced component the ratio is 0, which avoids the division by zero and leaves the
    // sale values at 0.
    const double razao = somaPrecos > 0 ? linha.ValorVenda / somaPrecos : 0;
    const qint64 alvo = Centavos(linha.Quantidade * linha.ValorVenda);
    qint64 soma = 0;
    for (TItemPVCB &c : componentes) {
        // On entry Quantidade is the amount per basket; it leaves as the amount for the whole
        // line, so 2 baskets with factor 3 give 6.
        const double fator = c.Quantidade;
        c.Quantidade = linha.Quantidade * fator;
        c.ValorVenda = Arredonda(c.ValorVenda * razao, 4);
        c.ValorTotal = Arredonda(c.Quantidade * c.ValorVenda, 2);
        soma += Centavos(c.ValorTotal);
    }
    // Only the total absorbs the leftover cents, up or down. The first component's sale value is
    // not touched, so its total can differ slightly from quantity times price.
    if (somaPrecos > 0 && !componentes.empty())
        componentes.front().ValorTotal =
            static_cast<double>(Centavos(componentes.front().ValorTotal) + alvo - soma) / 100.0;
}

// Reads one basket's contents, from the production order when the order has one and otherwise from
// the basket's registered composition, then hands them to RateiaCesta while their quantities are
// still factors.
std::vector<TItemPVCB> TServicoGravacaoPVCB::Componentes(const TLinhaPVCB &linha)
{
    std::vector<TItemPVCB> itens;
    std::unique_ptr<TQuery> q;
    const bool daOrdem = p_.OrdemProducao > 0;
    if (daOrdem)
        q = AbreConsultaSQL(SqlMateriasPrimasOP(),
                            VarArrayOf({linha.Produto, p_.Empresa, p_.OrdemProducao}));
    else
        q = AbreConsultaSQL(SqlComposicaoCesta(),
                            VarArrayOf({CodigoOuNulo(p_.Livro), p_.Vendedor, p_.Cliente, p_.Plano,
                                        p_.TipoCobranca, p_.Empresa, linha.Produto}));
    for (; !q->Eof(); q->Next()) {
        // Fields are read by name because the two statements return different columns in a
        // different order; the daOrdem choices below cover the names that differ.
        auto campo = [&q](const char *nome) -> TField & {
            return q->FieldByName(QString::fromLatin1(nome));
        };
        TItemPVCB c;
        c.Produto = campo(daOrdem ? "procod" : "cbiitemprocod").AsInteger();
        c.Embalagem = campo("uvecod").AsInteger();
        c.EmbalagemDes = campo("uvedes").AsString();
        c.Unidade = campo("uveun").AsString();
        c.Multiplicador = campo("uvemult").AsFloat();
        c.Quantidade = campo(daOrdem ? "opimpqtde" : "cbiqtde").AsFloat();
        // A component without a price row is written at 0.
        c.ValorTabela = campo(daOrdem ? "opimpvl" : "fprvltab").AsFloat();
        c.ValorVenda = campo(daOrdem ? "opimpvlven" : "fprvlven").AsFloat();
        // The cost in the stock row is multiplied up to the packaging: a cost of 2.00 with a
        // multiplier of 12 is stored as 24.00.
        c.CustoCompra = campo("estcustocompra").AsFloat() * c.Multiplicador;
        c.CustoReal = campo("estcustoreal").AsFloat() * c.Multiplicador;
        c.CestaProduto = linha.Produto;
        itens.push_back(c);
    }
    RateiaCesta(linha, itens);
    return itens;
}

// Keeps the order of the lines, putting a basket's components in the place of its line. It queries
// the database for each basket line, so Gravar calls it once and reuses the result.
std::vector<TItemPVCB> TServicoGravacaoPVCB::Itens()
{
    std::vector<TItemPVCB> itens;
    for (const TLinhaPVCB &l : p_.Linhas) {
        if (l.Aplicacao.trimmed() == QLatin1String("CB")) {
            for (TItemPVCB &c : Componentes(l))
                itens.push_back(std::move(c));
            continue;
        }
        TItemPVCB i;
        i.Produto = l.Produto;
        i.Embalagem = l.Embalagem;
        i.EmbalagemDes = l.EmbalagemDes;
        i.Unidade = l.Unidade;
        i.Multiplicador = l.Multiplicador;
        i.Quantidade = l.Quantidade;
        i.ValorTabela = l.ValorTabela;
        i.ValorVenda = l.ValorVenda;
        // Recalculated from the sale value, since the line's own ValorTotal is the amount before
        // the order's discount.
        i.ValorTotal = Arredonda(l.Quantidade * l.ValorVenda, 2);
        i.CustoCompra = l.CustoCompra * l.Multiplicador;
        i.CustoReal = l.CustoReal * l.Multiplicador;
        // A plain product points to itself here, so pvicbprocod is filled for these items as well
        // as for basket components.
        i.CestaProduto = l.Produto;
        itens.push_back(i);
    }
    // Numbering waits until the baskets are expanded: a basket of three components followed by a
    // plain product gives 1, 2, 3 and 4.
    int sequencia = 0;
    for (TItemPVCB &i : itens)
        i.Sequencia = ++sequencia;
    return itens;
}

// Throws at the first rule broken, so the order of the checks decides which message the user sees.
// With travado the status query also locks the order row, which makes sense only inside a
// transaction.
void TServicoGravacaoPVCB::VerificaRegras(bool travado)
{
    // A new order has no stored row yet, so its status is not looked up.
    if (!p_.Inserindo) {
        const QString sql = QStringLiteral("Select pvcod from pv where pvcod=:0 and pvsta in ") +
                            StatusAlteraveis + QStringLiteral(" and pvempparcod=:1") +
                            (travado ? QStringLiteral(" for update") : QString());
        if (!ExisteRegistroSQL(sql, VarArrayOf({p_.Pedido, p_.Empresa})))
            throw TRecusaGravacaoPV(TextoIndisponivel);
    }
    if (p_.TipoCobranca <= 0)
        throw TRecusaGravacaoPV(QStringLiteral("Preencha o campo: Cobrança"),
                                TRecusaGravacaoPV::alCampo, QStringLiteral("pvtccod"));
    if (p_.Linhas.empty())
        throw TRecusaGravacaoPV(QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
    // A production order may belong to one sales order only. The order being saved is left out of
    // the search, otherwise altering it would collide with itself.
    if (p_.OrdemProducao > 0) {
        const int outro =
            RetornaValorSQL(QStringLiteral("select pvcod from pv where pvcbopcod = :0 and pvcod "
                                           "<> :1 order by pvcod limit 1"),
                            VarArrayOf({p_.OrdemProducao, p_.Pedido}))
                .AsInteger();
        if (outro > 0)
            throw TRecusaGravacaoPV(TextoOrdemImportada(outro));
    }

    // Credit: the order's own total against the client's limit, the credit the stored order
    // already uses given back.
    const std::unique_ptr<TQuery> regras = AbreConsultaSQL(
        QStringLiteral("select (select opnfsta from opnf where opnfcod = :0), (select "
                       "plpgpzmedio from plpg where plpgcod = :1), (select tctdoc from tc where "
                       "tccod = :2), (select confpercdescpv from conf where confempparcod = :3)"),
        VarArrayOf({p_.Operacao, p_.Plano, p_.TipoCobranca, p_.Empresa}));
    // The fields follow the order of the four subselects above. A subselect that finds nothing
    // yields NULL without removing the row, so there is always one row to read.
    const QString statusOperacao = regras->Fields(0).AsString();
    const int prazoMedio = regras->Fields(1).AsInteger();
    const QString documento = regras->Fields(2).AsString().trimmed();
    const double descontoMaximo = regras->Fields(3).AsFloat();
    // The limit matters only for a sale that reserves stock and is paid later: an average term of
    // zero or a 'DH' document skips the check.
    if (PedidoReservaEstoque(statusOperacao, p_.Status) && prazoMedio > 0 &&
        documento != QLatin1String("DH")) {
        const double total = ValorTotal();
        const double limite =
            RetornaValorSQL(SqlCreditoDisponivel, VarArrayOf({p_.Empresa, p_.Cliente, p_.Pedido}))
                .AsFloat();
        // Using the limit exactly is allowed: 500.00 against 500.00 passes and 500.01 is refused.
        if (Centavos(total) > Centavos(limite))
            throw TRecusaGravacaoPV(
                QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou o "
                               "cliente não possui nenhum limite disponível.\r\nValor:  ") +
                    FormataValor(total) + QStringLiteral("\r\n") + QStringLiteral("Limite: ") +
                    FormataValor(limite) + QStringLiteral("\r\n"),
                TRecusaGravacaoPV::alCampo, QStringLiteral("pvvltotal"));
    }
    // Centavos serves here to compare percentages at two decimals: with a maximum of 10, a typed
    // 10.004 passes and 10.01 is refused.
    if (Centavos(p_.PercDesconto) > Centavos(descontoMaximo))
        throw TRecusaGravacaoPV(
            QStringLiteral("Esse desconto não é permitido devido ao percentual máximo de desconto "
                           "no pedido configurado na tela de parâmentros."));
}

// Takes no locks, so a pass here can be out of date by the time of the save; Gravar therefore
// repeats the rules.
void TServicoGravacaoPVCB::Verificar()
{
    VerificaRegras(false);
}

// The order of the steps matters: locks, rules, items, stock locks, header, lines and items, then
// the reservation recount, which needs the new items in place.
int TServicoGravacaoPVCB::Gravar(const void *dono)
{
    // Declared outside the try because both the handler and the return need the number, which a
    // new order receives only halfway through.
    int pedido = p_.Pedido;
    try {
        TEscopoTransacao transacao(dono);
        const Variant chave = VarArrayOf({p_.Pedido, p_.Empresa});
        // Collects the products of the old and the new items without repeats and in ascending
        // order: old 5 and 9 with new 9 and 3 give 3, 5, 9. A product removed from the order must
        // stay in it, or its reservation would not be recounted.
        std::set<int> produtos;
        if (!p_.Inserindo) {
            // The order row, then its items and basket lines, then the client's row: the checks
            // below (the status among them) read under those locks.
            AbreConsultaSQL(QStringLiteral("select pvsta from pv where pvcod = :0 and "
                                           "pvempparcod = :1 for update"),
                            chave);
            const auto antigos =
                AbreConsultaSQL(QStringLiteral("select pviprocod from pvi where pvipvcod = :0 and "
                                               "pvipvempparcod = :1 order by pviseq for update"),
                                chave);
            for (; !antigos->Eof(); antigos->Next())
                produtos.insert(antigos->Fields(0).AsInteger());
            AbreConsultaSQL(QStringLiteral("select 1 from pvicb where pvipvcod = :0 and "
                                           "pvipvempparcod = :1 order by pviprocod, pviuvecod "
                                           "for update"),
                            chave);
        }
        // Saves for the same client queue on this row, so two orders cannot both pass the credit
        // check on the same remaining limit.
        if (p_.Cliente > 0)
            AbreConsultaSQL(QStringLiteral("select 1 from cli where cliparcod = :0 for update"),
                            p_.Cliente);
        VerificaRegras(true);

        const std::vector<TItemPVCB> itens = Itens();
        for (const TItemPVCB &i : itens)
            produtos.insert(i.Produto);
        const std::vector<int> listaProdutos(produtos.begin(), produtos.end());
        // The new items have to be known first, which is why the stock rows are locked only after
        // Itens has run.
        TravaEstoqueProdutos(p_.Empresa, listaProdutos);

        // One server time is used for the header, the lines and the items, so their stamps match.
        const QDateTime agora = DataHoraServidor();
        // A PostgreSQL sequence does not go back on rollback, so a save that fails after this
        // point leaves a gap in the order numbers.
        if (p_.Inserindo)
            pedido = RetornaValorSQL(QStringLiteral("Select nextval('pv_pvcod_seq')")).AsInteger();
        // The representative's supervisor; none (a NULL read as 0) is NULL.
        const Variant supervisor = CodigoOuNulo(
            p_.Vendedor > 0
                ? RetornaValorSQL(
                      QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"),
                      p_.Vendedor)
                      .AsInteger()
                : 0);
        // Counts the quantities of the lines as sold, not the components: 2 baskets and 3 units of
        // a plain product make 5 volumes.
        double volumes = 0;
        for (const TLinhaPVCB &l : p_.Linhas)
            volumes += l.Quantidade;
        const double total = ValorTotal();
        // The header's columns in the order both the insert and the update bind them; the
        // order's key goes first on an insert and last on an update.
        const QList<Variant> campos{p_.Status,
                                    CodigoOuNulo(p_.Cliente),
                                    CodigoOuNulo(p_.Vendedor),
                                    supervisor,
                                    CodigoOuNulo(p_.Operacao),
                                    CodigoOuNulo(p_.Plano),
                                    CodigoOuNulo(p_.TipoCobranca),
                                    p_.Coluna,
                                    total,
                                    ValorDesconto(),
                                    p_.ValorFrete,
                                    p_.ValorSeguro,
                                    p_.Indice,
                                    p_.DataProgramada.isValid() ? Variant(p_.DataProgramada)
                                                                : Variant::Null(),
                                    TextoOuNulo(p_.PedidoCliente),
                                    TextoOuNulo(p_.TipoFrete),
                                    p_.Bloqueado,
                                    volumes,
                                    CodigoOuNulo(p_.OrdemProducao),
                                    p_.Usuario,
                                    agora};
        // The key's position shifts the numbering: Status is :2 in the insert, after the key at :0
        // and :1, but :0 in the update, where the key is :21 and :22. A column added to campos
        // means renumbering both statements. The last two values, user and time, fill the creation
        // stamps on an insert and the alteration stamps on an update.
        const QList<Variant> chavePedido{pedido, p_.Empresa};
        if (p_.Inserindo)
            ExecutaSQL(
                QStringLiteral(
                    "insert into pv (pvcod, pvnumped, pvempparcod, pvcanal, pvsta, pvcliparcod, "
                    "pvrcaparcod, pvsupparcod, pvopnfcod, pvplpgcod, pvtccod, pvcol, pvvltotal, "
                    "pvvltotalate, pvvltotalatecar, pvvldesc, pvvlfrete, pvvlseguro, pvindice, "
                    "pvdtprog, pvpedcli, pvtipofrete, pvbloq, pvvol, pvcbopcod, "
                    "pvusuparcodalterando, pvcadusuparcod, pvcadhorario) values (:0, :0, :1, "
                    "'BR', :2, :3, :4, :5, :6, :7, :8, :9, :10, :10, :10, :11, :12, :13, :14, "
                    ":15, :16, :17, :18, :19, :20, 0, :21, :22)"),
                VarArrayOf(chavePedido + campos));
        else
            ExecutaSQL(
                QStringLiteral(
                    "update pv set pvsta = :0, pvcliparcod = :1, pvrcaparcod = :2, pvsupparcod "
                    "= :3, pvopnfcod = :4, pvplpgcod = :5, pvtccod = :6, pvcol = :7, pvvltotal = "
                    ":8, pvvltotalate = :8, pvvltotalatecar = :8, pvvldesc = :9, pvvlfrete = "
                    ":10, pvvlseguro = :11, pvindice = :12, pvdtprog = :13, pvpedcli = :14, "
                    "pvtipofrete = :15, pvbloq = :16, pvvol = :17, pvcbopcod = :18, "
                    "pvaltusuparcod = :19, pvalthorario = :20 where pvcod = :21 and pvempparcod "
                    "= :22"),
                VarArrayOf(campos + chavePedido));

        // The basket lines, then the items rebuilt from them.
        const Variant chaveGravada = VarArrayOf({pedido, p_.Empresa});
        // The lines are replaced as a whole instead of matched one by one. For a new order this
        // deletes nothing.
        ExecutaSQL(QStringLiteral("delete from pvicb where pvipvcod = :0 and pvipvempparcod = :1"),
                   chaveGravada);
        for (const TLinhaPVCB &l : p_.Linhas) {
            // Since the old row has just been deleted, its creation stamps survive only in the
            // line itself. A line without a creation time counts as new and gets no alteration
            // stamps; any other keeps its creation stamps and is marked as altered now, even if
            // nothing in it changed.
            const bool nova = p_.Inserindo || Nulo(l.CadHorario);
            ExecutaSQL(
                QStringLiteral(
                    "insert into pvicb (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, "
                    "pviuvedes, pviuveun, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                    "pvivltab, pvivlven, pvivltotal, pvicustocompra, pvicustoreal, pvipromcod, "
                    "pvicanal, pvicadusuparcod, pvicadhorario, pvialtusuparcod, pvialthorario) "
                    "values (:0, :1, :2, :3, :4, :5, :6, :7, :7, :7, :8, :9, :10, :11, :12, "
                    ":13, 'BR', :14, :15, :16, :17)"),
                VarArrayOf({p_.Empresa, pedido, l.Produto, l.Embalagem, TextoOuNulo(l.EmbalagemDes),
                            TextoOuNulo(l.Unidade), l.Multiplicador, l.Quantidade, l.ValorTabela,
                            l.ValorVenda, Arredonda(l.ValorTotal, 2), l.CustoCompra, l.CustoReal,
                            l.Promocao, nova ? Variant(p_.Usuario) : l.CadUsuario,
                            nova ? Variant(agora) : l.CadHorario,
                            nova ? Variant::Null() : Variant(p_.Usuario),
                            nova ? Variant::Null() : Variant(agora)}));
        }
        ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = :0 and pvipvempparcod =:1 "),
                   chaveGravada);
        // Unlike the basket lines, the items do not carry their earlier stamps: each save creates
        // them anew with the current user and time.
        for (const TItemPVCB &i : itens)
            ExecutaSQL(
                QStringLiteral(
                    "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                    "pviuvedes, pviuveun, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                    "pvivltab, pvivlven, pvivltotal, pvicustocompra, pvicustoreal, pvipromcod, "
                    "pvicanal, pvicbprocod, pvicadusuparcod, pvicadhorario) values (:0, :1, :2, "
                    ":3, :4, :5, :6, :7, :8, :8, :8, :9, :10, :11, :12, :13, 0, 'TL', :14, :15, "
                    ":16)"),
                VarArrayOf({p_.Empresa, pedido, i.Sequencia, i.Produto, i.Embalagem,
                            TextoOuNulo(i.EmbalagemDes), TextoOuNulo(i.Unidade), i.Multiplicador,
                            i.Quantidade, i.ValorTabela, i.ValorVenda, i.ValorTotal, i.CustoCompra,
                            i.CustoReal, i.CestaProduto, p_.Usuario, agora}));

        if (p_.Cliente > 0)
            ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"),
                       p_.Cliente);
        if (!p_.Inserindo)
            MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pedido, p_.Usuario);
        // One changed text is enough to rewrite all three. This runs after the header is written
        // because a new order's row must exist for the update to find it.
        bool observacoes = false;
        for (int k = 0; k < 3; ++k)
            observacoes = observacoes || p_.Observacoes[k] != p_.ObservacoesCarregadas[k];
        if (observacoes)
            ExecutaSQL(QStringLiteral("update pv set pvobsped = :0, pvobsmapa = :1, pvobsnf = :2 "
                                      "where pvcod = :3 and pvempparcod = :4"),
                       VarArrayOf({TextoOuNulo(p_.Observacoes[0]), TextoOuNulo(p_.Observacoes[1]),
                                   TextoOuNulo(p_.Observacoes[2]), pedido, p_.Empresa}));
        // Runs after the items are replaced and before the commit, so the recount sees the new
        // quantities and is undone with them if something fails.
        if (!listaProdutos.empty())
            RetornaValorSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                            VarArrayOf({p_.Empresa, ListaInteirosSQL(listaProdutos)}));
        // An exception thrown by this hook skips the commit below. The test for an empty function
        // is needed because calling one throws.
        if (AntesConfirmar)
            AntesConfirmar();
        transacao.Confirmar();
    } catch (const EDatabaseError &e) {
        // Only a unique violation (23505) on the production order's constraint becomes a refusal;
        // other database errors go on to the caller unchanged. The transaction object has already
        // been destroyed when this handler runs, so the lookup below is not made within its scope.
        if (e.SqlState() != QLatin1String("23505") ||
            e.ConstraintName() != QLatin1String("pv_pvcbopcod_key"))
            throw;
        // Another order took the production order between the check and the write.
        const int outro =
            RetornaValorSQL(QStringLiteral("select pvcod from pv where pvcbopcod = :0 and pvcod "
                                           "<> :1 order by pvcod limit 1"),
                            VarArrayOf({p_.OrdemProducao, pedido}))
                .AsInteger();
        throw TRecusaGravacaoPV(TextoOrdemImportada(outro));
    }
    return pedido;
}
