/*
 * Applies goods-receipt entries to the stock rows (costs, last purchase, last entry), marks them
 * as updated and recalculates future sale prices. The caller queues entries with AdicionarNota and
 * calls Executar, which finds each entry's company, checks lots and transfer invoices, and then
 * opens the transaction. Inside it the entries are locked and their status read again, their
 * updates are gathered in one command batch and run together, and the prices are worked out from
 * the new costs. Entries no longer in status 'NA' are skipped and reported by NotasIgnoradas.
 */
#include "receiving/ServicoAtualizacaoEntrada.h"

#include "products/EventosPreco.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloConfig.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "products/EventosPreco.h"
#include "sales/OperacaoNFe.h"
#include "sales/ParecerDesconto.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace {

// A lot-controlled line whose lots do not add up to its quantity ('S'), per entry. Lines are
// matched to their lots by line number, so a product twice on one entry is checked per line.
const QString TextoLotesPendentes = QStringLiteral(
    "select cast(case when count(*) > 0 then 'S' else 'N' end as varchar(1)) from (select "
    "nfiqtde, coalesce(sum(nfiloteqtde),0) as qtdelotes from nfi join est on estprocod = "
    "nfiprocod and estempparcod = nfinfempparcod left join nfilote on nfilotenfcod = nfinfcod "
    "and nfilotenfiseq = nfiseq where estusacontrolelote = 'S' and nfinfcod = :0 group by "
    "nfiseq, nfiqtde) as j where abs(nfiqtde - qtdelotes) > 0.00005");

// The outgoing side of a transfer, found by number, series, partner and company. If several match,
// the highest nfcod wins. CarregaNFeTransferencia reads the columns by position, so their order
// matters.
const QString SQLNFeSaida = QStringLiteral(
    "select nf.nfcod, nfechave, nfe_infprot_nprot, nfe_infprot_dhrecbto, nfe_infprot_msg, "
    "nfe_infprot_tpamb, nfe_infprot_veraplic, nfe_infprot_digval, nfe_infprot_cstat from nf "
    "join nfe on nfenfcod = nf.nfcod where nf.nfnum = :0 and nf.nfserie = :1 and nf.nfparcod = "
    ":2 and nf.nfempparcod = :3 order by nf.nfcod desc limit 1");

// The receipt time arrives as text; nullif turns an empty one into null, since casting '' to a
// timestamp would fail. Being an update, it changes nothing when the entry has no nfe row.
const QString SQLGravaNFe = QStringLiteral(
    "update nfe set nfechave = :0, nfe_infprot_nprot = :1, nfe_infprot_dhrecbto = "
    "cast(nullif(:2,'') as timestamp), nfe_infprot_msg = :3, nfe_infprot_tpamb = :4, "
    "nfe_infprot_veraplic = :5, nfe_infprot_digval = :6, nfe_infprot_cstat = :7 where "
    "nfenfcod = :8");

// The future price of every product of an entry in every independent price book, one row per
// item, company keeping a stock row and price; a price of another company's book comes with
// an empty book (which updates nothing).
const QString SQLPrecoFuturo = QStringLiteral(
    "select procod ,cstpiscofins_aliq_pis,cstpiscofins_aliq_cofins "
    ",emppercdespfixa,emppercirpj,empperccsll ,estcustoreal "
    ",precoperccom,precoperccomercial,precomargideal,precovlvendafuturo,precovlvendaatual "
    ",lpcod,lppercfrete ,gtaliqefet ,gtibsaliqmun,gtibspercredmun,gtibsaliquf,gtibspercreduf,"
    "gtcbsaliq,gtcbspercred from nf join nfi on nfinfcod = nfcod join pro on procod = nfiprocod "
    "join est on procod = estprocod join emp on empparcod = estempparcod join par on parcod = "
    "empparcod join mun on muncod = parmuncod join regtrib on regtribcod = empregtribcod join "
    "cstpiscofins on cstpiscofinscod = estcstpiscofinscod and cstpiscofins_regtribcod = "
    "regtribcod left join preco p1 on p1.precoprocod = procod left join lp on lpcod = precolpcod "
    "and lpempparcod = empparcod left join tribpro on tribproregtribcod = regtribcod and "
    "tribprouforig = munufsigla and tribproufdest = lpuf and tribproprocod = procod left join "
    "trib on tribregtribcod = regtribcod and tribuforig = munufsigla and tribufdest = lpuf and "
    "tribncm = proncm left join gt on gtcod = coalesce(tribprogtcod, tribgtcod) where nfcod = :0 "
    "and not (coalesce(lplpcod,0) > 0 ) order by procod,lpcod ");

// Executar reads these columns by index, so a new one belongs at the end. The order by nfiseq
// fixes which line comes first when a product appears twice, and the averages depend on that.
const QString SQLItensEntrada = QStringLiteral(
    "select nfiprocod, nfdtemi, nfparcod, nfinfnum, nficadhorario, coalesce(nfiqtde,0), "
    "coalesce(nfiuvemult,0), nfinfserie, coalesce(nficustoreal,0), coalesce(nficustocompra,0), "
    "coalesce(nfivlunit,0), coalesce(nfivloutrasdespforn,0), coalesce(nfivlipi,0), "
    "coalesce(nfivlpis,0), coalesce(nfivlcofins,0) from nfi join nf on nfinfcod = nfcod where "
    "nfinfcod = :0 order by nfiseq");

// The receiving company's stock rows of the entry's products, locked (every company's rows of
// them when costs go to every company), company then product.
const QString SQLEstoqueEntrada = QStringLiteral(
    "select estempparcod, estprocod, coalesce(estcustocompra,0), coalesce(estcustoreal,0), "
    "coalesce(estqtde,0) from est where estprocod in (select nfiprocod from nfi where "
    "nfinfcod = :0) and (estempparcod = :1 or cast(:2 as boolean)) order by estempparcod, "
    "estprocod for update");

// One "update est set …" with bound values.
class TAtualizacaoEstoque
{
public:
    // The placeholder takes the current count of values as its number, so it must be built before
    // the value is appended: the first column gets ":0", the second ":1".
    void Define(const char *coluna, const Variant &valor)
    {
        partes_ << QString::fromLatin1(coluna) + QStringLiteral(" = :") +
                       QString::number(valores_.size());
        valores_ << valor;
    }
    // The subtraction happens in the database on the value the row holds when the command runs,
    // with null counted as 0. For estqtdebloq as the first column the text is "estqtdebloq =
    // coalesce(estqtdebloq,0) - :0".
    void Subtrai(const char *coluna, double valor)
    {
        partes_ << QStringLiteral("%1 = coalesce(%1,0) - :%2")
                       .arg(QString::fromLatin1(coluna))
                       .arg(valores_.size());
        valores_ << Variant(valor);
    }
    bool Vazia() const { return partes_.isEmpty(); }
    // Queues the update for one product, either in the given company's row or in those of the
    // other companies. The two key values follow the column values: with two columns set, the
    // product is :2 and the company :3.
    void Adiciona(TCommandBatch &lote, int produto, int empresa, bool outrasEmpresas) const
    {
        // Without columns the text would be an invalid "set where", so nothing is queued. This is
        // the normal outcome for a line that neither moves stock nor changes costs.
        if (Vazia())
            return;
        const int n = int(valores_.size());
        QList<Variant> valores = valores_;
        valores << Variant(produto) << Variant(empresa);
        lote.Add(QStringLiteral("update est set ") + partes_.join(QStringLiteral(", ")) +
                     QStringLiteral(" where estprocod = :%1 and estempparcod %2 :%3")
                         .arg(n)
                         .arg(outrasEmpresas ? QStringLiteral("<>") : QStringLiteral("="))
                         .arg(n + 1),
                 VarArrayOf(valores));
    }

private:
    QStringList partes_;
    QList<Variant> valores_;
};

double Arredonda4(double v)
{
    return RoundTo(v, -4);
}

// Turns a line total into a unit amount with four decimals, 120.00 over 48 units giving 2.5. A
// zero quantity gives 0 instead of a division by zero.
double PorUnidade(double valor, double qtde)
{
    return qtde != 0 ? Arredonda4(valor / qtde) : 0;
}

// A product's costs and quantity as the averages see them. Executar keeps one per product while it
// walks an entry, and the costs may change from line to line.
struct TCustoEstoque
{
    double Compra = 0;
    double Real = 0;
    double Qtde = 0;
};

} // namespace

// Average weighted by quantity: 52 units in stock at 3.00 and 48 entering at 2.50 give (156 + 120)
// / 100 = 2.76. With no stock and no quantity entering, the divisor of 1 makes the result 0.
double TPoliticaCustoMedio::CalcularCustoMedio(double qtdeEntrada, double custoEntrada) const
{
    double divisor = estoque_ + qtdeEntrada;
    if (divisor == 0)
        divisor = 1;
    return RoundTo((estoque_ * custoMedio_ + qtdeEntrada * custoEntrada) / divisor, -4);
}

// Both the key and the protocol must be present; the status code is not looked at.
bool TNFEInfo::Autorizada() const
{
    return !Chave.trimmed().isEmpty() && !Protocolo.trimmed().isEmpty();
}

// Just queues the entry, without touching the database. Its company is not a parameter: LeEmpresas
// fills it in when Executar runs.
void TServicoAtualizacaoEntrada::AdicionarNota(int codigo, int numero, const QString &tipoOperacao,
                                               int operacao, int parceiro, const QString &serie)
{
    auto nota = std::make_unique<TNota>();
    nota->Codigo = codigo;
    nota->Numero = numero;
    nota->TipoOperacao = tipoOperacao;
    nota->Operacao = operacao;
    nota->Parceiro = parceiro;
    nota->Serie = serie;
    notas_.push_back(std::move(nota));
}

// Meaningful after Executar, which empties the list at its start. It shows the entries' numbers,
// not their codes.
QString TServicoAtualizacaoEntrada::NotasIgnoradas() const
{
    return ignoradas_.isEmpty()
               ? QString()
               : QStringLiteral("Notas já atualizadas: ") + ignoradas_.join(QStringLiteral(", "));
}

void TServicoAtualizacaoEntrada::LeEmpresas()
{
    // The receiving company of each entry (its own row, whatever company the session is in).
    std::vector<int> codigos;
    for (const auto &n : notas_)
        codigos.push_back(n->Codigo);
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select nfcod, nfempparcod from nf where nfcod = any (cast(:0 as "
                       "integer[]))"),
        ListaInteirosSQL(codigos));
    QHash<int, int> empresas;
    for (; !q->Eof(); q->Next())
        empresas.insert(q->Fields(0).AsInteger(), q->Fields(1).AsInteger());
    // A code without a row in nf gets company 0.
    for (const auto &n : notas_)
        n->Empresa = empresas.value(n->Codigo);
}

// Depends on nota.Empresa, so LeEmpresas must have run. The type is tested first to spare other
// entries the loading of the operation.
bool TServicoAtualizacaoEntrada::TransferenciaComNFe(const TNota &nota) const
{
    if (nota.TipoOperacao != QLatin1String("TF"))
        return false;
    RegistroOpnf opnf;
    CarregaOpnf(nota.Operacao, opnf);
    return OperacaoEmiteNFe(opnf.Status, opnf.Especie, nota.Empresa);
}

void TServicoAtualizacaoEntrada::VerificaLotesPendentes()
{
    if (notas_.empty())
        return;
    TCommandBatch lote(dbvux());
    for (const auto &n : notas_)
        lote.Add(TextoLotesPendentes, Variant(n->Codigo));
    // One round trip answers for the whole list. Results are matched to entries by index, so the
    // commands must be added in the order of notas_.
    lote.Read();
    QString lista;
    for (size_t i = 0; i < notas_.size(); ++i)
        if (lote.Value(int(i)).AsString() == QLatin1String("S"))
            lista += QStringLiteral("\r\n") + QString::number(notas_[i]->Numero);
    // The numbers are collected before raising, so the user sees each pending entry in one
    // message.
    if (!lista.isEmpty())
        throw Exception(MensagemLotesPendentes + lista);
}

// The same check with the entry written into the text instead of bound, so nota can be a code or
// an SQL expression. The replacement depends on the exact spelling "nfinfcod = :0" in
// TextoLotesPendentes; if that changes, the parameter stays in the text.
QString TServicoAtualizacaoEntrada::SQLLotesPendentes(const QString &nota)
{
    return QString(TextoLotesPendentes)
        .replace(QStringLiteral("nfinfcod = :0"), QStringLiteral("nfinfcod = ") + nota);
}

void TServicoAtualizacaoEntrada::CarregaNFeTransferencia()
{
    for (const auto &n : notas_) {
        // An entry that already has a key and a protocol keeps them and is not looked up again.
        if (n->NFe.Autorizada() || !TransferenciaComNFe(*n))
            continue;
        // The roles are swapped on purpose: the company receiving the transfer is the partner on
        // the outgoing invoice, and the entry's partner is the company that issued it.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            SQLNFeSaida, VarArrayOf({n->Numero, n->Serie, n->Empresa, n->Parceiro}));
        if (q->Eof() || q->Fields(0).AsInteger() <= 0)
            continue;
        // Nulls become empty strings. Column 3, the receipt time, is written as year-first text
        // with milliseconds, a form the timestamp cast in SQLGravaNFe can read.
        const auto texto = [&q](int i) {
            const TField &f = q->Fields(i);
            if (f.IsNull())
                return QString();
            return i == 3 ? f.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                          : f.AsString();
        };
        // The values fill TNFEInfo by position, so the columns of SQLNFeSaida have to stay in the
        // order of its members.
        n->NFe = {texto(1), texto(2), texto(3), texto(4), texto(5), texto(6), texto(7), texto(8)};
    }
}

// Has to follow CarregaNFeTransferencia, which fills in the authorisations tested here.
void TServicoAtualizacaoEntrada::VerificaNFeTransferencia()
{
    QString lista;
    for (const auto &n : notas_)
        if (TransferenciaComNFe(*n) && !n->NFe.Autorizada())
            lista += QStringLiteral("\r\n") + QString::number(n->Numero);
    if (!lista.isEmpty())
        throw Exception(MensagemSaidaNaoEnviada + lista);
}

// With atualizaCusto false the stock movement and the status change still take place, but costs
// and averages stay as they are. With verificaNFeTransferencia false a transfer goes through
// without its outgoing invoice being authorised.
void TServicoAtualizacaoEntrada::Executar(bool atualizaCusto, bool verificaNFeTransferencia)
{
    ignoradas_.clear();
    // These checks run before the transaction opens, so a refusal here has locked and changed
    // nothing. LeEmpresas comes first because the transfer checks need the company.
    if (!notas_.empty()) {
        LeEmpresas();
        VerificaLotesPendentes();
        CarregaNFeTransferencia();
        if (verificaNFeTransferencia)
            VerificaNFeTransferencia();
    }
    TEscopoTransacao transacao(this);
    if (notas_.empty()) {
        transacao.Confirmar();
        return;
    }

    // The entries' rows, locked in code order (invoices come before stock rows in the lock
    // order), their status checked again: an entry already updated (by another station
    // meanwhile too) is left out.
    std::vector<int> codigos;
    for (const auto &n : notas_)
        codigos.push_back(n->Codigo);
    QHash<int, QString> status;
    {
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select nfcod, nfsta from nf where nfcod = any (cast(:0 as "
                           "integer[])) order by nfcod for update"),
            ListaInteirosSQL(codigos));
        for (; !q->Eof(); q->Next())
            status.insert(q->Fields(0).AsInteger(), q->Fields(1).AsString());
    }

    std::vector<int> atualizadas;
    TCommandBatch lote(dbvux());
    // The company setting and the operation are kept for the whole run, so entries sharing them
    // read them once. References into a std::map survive later insertions, which keeps opnf valid.
    QHash<int, QString> custoEmpresas;
    std::map<int, RegistroOpnf> operacoes;
    for (const auto &n : notas_) {
        // An entry whose row was not found has an empty status here, so it is skipped and listed
        // like one already updated.
        if (status.value(n->Codigo) != QLatin1String("NA")) {
            ignoradas_ << QString::number(n->Numero);
            continue;
        }
        atualizadas.push_back(n->Codigo);
        if (TransferenciaComNFe(*n)) {
            const TNFEInfo &i = n->NFe;
            lote.Add(SQLGravaNFe,
                     VarArrayOf({i.Chave, i.Protocolo, i.DataHoraRecebimento, i.Mensagem,
                                 i.Ambiente, i.VersaoAplicativo, i.Digest, i.Status, n->Codigo}));
        }
        auto op = operacoes.find(n->Operacao);
        if (op == operacoes.end()) {
            op = operacoes.emplace(n->Operacao, RegistroOpnf()).first;
            CarregaOpnf(n->Operacao, op->second);
        }
        const RegistroOpnf &opnf = op->second;
        if (!custoEmpresas.contains(n->Empresa))
            custoEmpresas.insert(
                n->Empresa, RetornaValorSQL(QStringLiteral("select coalesce("
                                                           "conf_atualiza_custo_empresas,'N') from "
                                                           "conf where confempparcod = :0"),
                                            n->Empresa)
                                .AsString());
        // The coalesce covers a null column and the empty test covers a company for which no value
        // came back; both mean that costs stay in the receiving company.
        const bool todasEmpresas = custoEmpresas.value(n->Empresa) != QLatin1String("N") &&
                                   !custoEmpresas.value(n->Empresa).isEmpty();
        const bool movimenta =
            opnf.Status == QLatin1String("G") || opnf.Status == QLatin1String("GC");
        const bool custo = opnf.CalculaCusto && atualizaCusto;
        // The test uses opnf.CalculaCusto and not custo, so an operation that calculates costs
        // still has its rows locked and its lines read when atualizaCusto is false. Its lines then
        // queue no stock update unless the operation also moves stock.
        if (movimenta || opnf.CalculaCusto) {
            // The receiving company's stock rows, locked, as the averages start from them; a
            // product twice on the entry averages its second line on what the first left.
            QHash<int, TCustoEstoque> estoque;
            {
                // With todasEmpresas the query also returns, and locks, the other companies' rows.
                // The company test in the loop keeps them out of the map, which is keyed by
                // product alone.
                std::unique_ptr<TQuery> q = AbreConsultaSQL(
                    SQLEstoqueEntrada, VarArrayOf({n->Codigo, n->Empresa, todasEmpresas}));
                for (; !q->Eof(); q->Next())
                    if (q->Fields(0).AsInteger() == n->Empresa)
                        estoque.insert(q->Fields(1).AsInteger(),
                                       {q->Fields(2).AsFloat(), q->Fields(3).AsFloat(),
                                        q->Fields(4).AsFloat()});
            }
            std::unique_ptr<TQuery> itens = AbreConsultaSQL(SQLItensEntrada, n->Codigo);
            for (; !itens->Eof(); itens->Next()) {
                const auto f = [&itens](int i) -> const TField & { return itens->Fields(i); };
                const int produto = f(0).AsInteger();
                // Invoiced quantity times the units in each package: 4 boxes of 12 make 48 stock
                // units.
                const double q = f(5).AsFloat() * f(6).AsFloat();
                const int parceiro = f(2).AsInteger();
                const int numero = f(3).AsInteger();
                const QString serie = f(7).AsString();
                const QDate emissao = f(1).AsDateTime().date();
                const QDate cadastro = f(4).AsDateTime().date();
                // Two updates are built for each line: local for the receiving company's row, and
                // outras for the other companies' rows, which receives cost columns only.
                TAtualizacaoEstoque local;
                TAtualizacaoEstoque outras;
                if (movimenta) {
                    // Three cases: 'N' takes the quantity out of estqtdebloq and records both last
                    // purchase and last entry; type "BO" takes it out but records just the last
                    // entry; the rest record the last entry and leave estqtdebloq alone.
                    if (opnf.BloqueiaEstoque == QLatin1String("N")) {
                        local.Subtrai("estqtdebloq", q);
                        local.Define("estdtultcompra", Variant(emissao));
                        local.Define("estforparcodultcompra", parceiro);
                        local.Define("estqtdeultcompra", q);
                        local.Define("estforparcodultentr", parceiro);
                        local.Define("estdtultentr", Variant(cadastro));
                        local.Define("estqtdeultentr", q);
                        local.Define("estnfultentr", numero);
                        local.Define("estserieultentr", serie);
                    } else if (n->TipoOperacao == QLatin1String("BO")) {
                        local.Subtrai("estqtdebloq", q);
                        local.Define("estdtultentr", Variant(cadastro));
                        local.Define("estforparcodultentr", parceiro);
                        local.Define("estqtdeultentr", q);
                        local.Define("estnfultentr", numero);
                        local.Define("estserieultentr", serie);
                    } else {
                        local.Define("estqtdeultentr", q);
                        local.Define("estdtultentr", Variant(cadastro));
                        local.Define("estforparcodultentr", parceiro);
                        local.Define("estnfultentr", numero);
                    }
                }
                if (custo) {
                    // A product without a stock row for this company gets a zeroed record here, so
                    // its average comes out as the entry's own unit cost.
                    TCustoEstoque &atual = estoque[produto];
                    const double custoCompra = f(9).AsFloat();
                    const double custoReal = f(8).AsFloat();
                    const auto defineCusto = [&](const char *coluna, double valor) {
                        local.Define(coluna, valor);
                        outras.Define(coluna, valor);
                    };
                    // The averages have to be taken before atual is overwritten below, otherwise
                    // the line would be averaged against its own cost.
                    const double mediaCompra =
                        TPoliticaCustoMedio(atual.Qtde, atual.Compra)
                            .CalcularCustoMedio(q, PorUnidade(custoCompra, q));
                    const double mediaReal = TPoliticaCustoMedio(atual.Qtde, atual.Real)
                                                 .CalcularCustoMedio(q, PorUnidade(custoReal, q));
                    // A line without purchase cost, or an operation that moves no stock, leaves
                    // the last costs untouched, while the averages below are still written.
                    if (movimenta && custoCompra > 0) {
                        defineCusto("estcustocompra", PorUnidade(custoCompra, q));
                        defineCusto("estcustoreal", PorUnidade(custoReal, q));
                        // This amount is already per invoiced unit, so it is divided by the
                        // package multiple and not by q: 30.00 for a box of 12 gives 2.5. The
                        // others are line totals and are divided by the full quantity.
                        defineCusto("estvlnfultentr", PorUnidade(f(10).AsFloat(), f(6).AsFloat()));
                        defineCusto("estvloutrosdespfornultentr", PorUnidade(f(11).AsFloat(), q));
                        defineCusto("estvlipiultentr", PorUnidade(f(12).AsFloat(), q));
                        defineCusto("estvlcredpiscofinsultentr",
                                    PorUnidade(f(13).AsFloat() + f(14).AsFloat(), q));
                        // The database updates are still waiting in the batch, so the new costs
                        // are kept here for a later line of the same product.
                        atual.Compra = PorUnidade(custoCompra, q);
                        atual.Real = PorUnidade(custoReal, q);
                    }
                    defineCusto("estcustocompramedio", mediaCompra);
                    defineCusto("estcustorealmedio", mediaReal);
                }
                local.Adiciona(lote, produto, n->Empresa, false);
                // Costs reach every company's row of the product; blocked stock and the last
                // purchase and entry stay the receiving company's.
                if (todasEmpresas)
                    outras.Adiciona(lote, produto, n->Empresa, true);
            }
        }
        // Queued after the entry's stock updates in the same batch. The status condition repeats
        // the test made above, so an entry in another status would not be changed.
        lote.Add(QStringLiteral("update nf set nfsta = 'SA' where nfsta = 'NA' and nfcod = :0"),
                 Variant(n->Codigo));
    }
    lote.Execute();
    // The future sale prices start from the costs just written.
    if (ModeloConfig::UsaAtualizacaoPrecoFuturo())
        for (const int codigo : atualizadas)
            AtualizaPrecoFuturo(codigo);
    transacao.Confirmar();
}

// Runs inside Executar's transaction, after the batch, because it reads estcustoreal back from the
// stock rows. A product on two lines of the entry produces the same price update twice, with the
// same result.
void TServicoAtualizacaoEntrada::AtualizaPrecoFuturo(int nfcod)
{
    std::unique_ptr<TQuery> q = AbreConsultaSQL(SQLPrecoFuturo, nfcod);
    TCommandBatch lote(dbvux());
    for (; !q->Eof(); q->Next()) {
        auto v = [&q](const char *nome) {
            return q->FieldByName(QString::fromLatin1(nome)).AsFloat();
        };
        // CalculaIndicadoresPreco fills these six through its first parameters; vlPrecoIdeal is
        // the one stored, and the others just have to be supplied.
        double percPisCofins = 0, vlPMZ = 0, vlPrecoIdeal = 0, percMargemFuturo = 0,
               percMargemAtual = 0, vlPrecoFinalIdeal = 0;
        CalculaIndicadoresPreco(percPisCofins, vlPMZ, vlPrecoIdeal, percMargemFuturo,
                                percMargemAtual, vlPrecoFinalIdeal, v("cstpiscofins_aliq_pis"),
                                v("cstpiscofins_aliq_cofins"), v("estcustoreal"), v("precoperccom"),
                                v("precoperccomercial"), v("lppercfrete"), v("gtaliqefet"),
                                v("emppercdespfixa"), v("precomargideal"), v("precovlvendafuturo"),
                                v("precovlvendaatual"), v("emppercirpj"), v("empperccsll"),
                                v("gtibsaliqmun"), v("gtibspercredmun"), v("gtibsaliquf"),
                                v("gtibspercreduf"), v("gtcbsaliq"), v("gtcbspercred"));
        // The ideal price replaces precovlvendafuturo, rounded to four decimals; the current
        // price, precovlvendaatual, is read for the calculation but not changed.
        lote.Add(QStringLiteral("update preco set precovlvendafuturo = :0 where precoprocod =:1 "
                                "and precolpcod =:2"),
                 VarArrayOf({RoundTo(vlPrecoIdeal, -4),
                             q->FieldByName(QStringLiteral("procod")).AsInteger(),
                             q->FieldByName(QStringLiteral("lpcod")).AsInteger()}));
    }
    lote.Execute();
}
