/*
 * Records a stock transfer between two companies as a pair of invoices, an exit at the origin and
 * an entry at the destination, sharing number and series. LeOperacoesTransferencia loads both
 * fiscal operations and the entry CFOP, RecusaOperacoesTransferencia turns a gap in them into a
 * message, and GravaTransferencia writes without running that check itself, so it belongs before
 * the call. The write has three stages inside one transaction: a read batch takes the number, the
 * codes and the stock locks; a query under those locks checks availability and picks lots; a
 * second batch queues all inserts and movements and sends them together. Column lists of name and
 * value carry the header and lines from the caller to the SQL.
 */
#include "stock/GravacaoTransferencia.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"
#include "stock/MovimentoEstoque.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <map>

namespace {

// Texts stored with the movements. This pair goes with the product movement and, through the same
// value list, with the pending-stock one; the longer pair below goes only with lot movements.
const QString HistoricoSaidaTransf = QStringLiteral("SAIDA DE TRANSFERENCIA ENTRE FILIAIS");
const QString HistoricoEntradaTransf = QStringLiteral("ENTRADA DE TRANSFERENCIA ENTRE FILIAIS");
const QString HistoricoLoteSaidaTransf =
    QStringLiteral("SAIDA DE MERCADORIA EM LANCAMENTO DE TRANSFERENCIA DE MERCADORIA");
const QString HistoricoLoteEntradaTransf =
    QStringLiteral("ENTRADA DE MERCADORIA EM LANCAMENTO DE TRANSFERENCIA DE MERCADORIA");

// Parameters :0 to :12 are the list built by the `movimento` lambda, in that order; :13 to :15
// (company, operation code, label) are appended at each call. A change to the order here must be
// made in the lambda too.
const QString SQLEstmvTransf =
    QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                   "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                   "text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text));");
// Close to the product movement but not interchangeable with it: the lot code sits at :6, which
// moves direction, status, quantity and the rest one place along, and there are no trailing
// company, operation and label.
const QString SQLEstlotemvTransf = QStringLiteral(
    "select f_insert_estlotemv(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as "
    "numeric),:6, cast(:7 as text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), "
    "cast(:11 as text), :12, :13)");

// What the origin has available of each line's product (base units, pending stock left in when
// the exit operation keeps it apart) and the lots each lot-controlled line takes, in the order
// f_apontar_lote gives them. Read after the stock rows are locked.
QString SQLDisponivelLotesTransf(bool semPendente)
{
    // Parameters are bound in the order they first appear: the company (:0) comes first.
    return QStringLiteral("select i.n, i.p, prodes, coalesce(estusacontrolelote,'N'), coalesce(") +
           (semPendente ? ExprQtdeDisponivelSemPendente() : ExprQtdeDisponivel()) +
           QStringLiteral(
               ",0), l.faploteempparcod, l.faplotecod, l.faploteqtdeate from (select cast(:0 as "
               "integer) as emp) k cross join unnest(cast(:1 as integer[]), cast(:2 as "
               "float8[])) with ordinality as i(p, q, n) join pro on procod = i.p left join est "
               "on estempparcod = k.emp and estprocod = i.p left join lateral (select a.* from "
               "f_apontar_lote(k.emp, i.p, cast(i.q as numeric(14,4))) with ordinality as a "
               "where est.estusacontrolelote = 'S' and a.faploteqtdeate > 0) l on true order by "
               "i.n, l.ordinality");
}

// The columns of nfi an entry line copies from its exit line: every stored column but the
// second names of column pairs (the table's trigger fills them from the first).
const QString SQLColunasNfi = QStringLiteral(
    "select string_agg(attname::text, ',' order by attnum) from pg_attribute where attrelid = "
    "'nfi'::regclass and attnum > 0 and not attisdropped and attgenerated = '' and attname::text "
    "not in (select gemea from colunas_gemeas where tabela = 'nfi')");

// Builds a PostgreSQL array literal to be cast to float8[], for example {36,2.5}; an empty vector
// gives {}. The values must stay in the same order as the product array, since unnest pairs the
// two by position.
QString ListaReaisSQL(const std::vector<double> &valores)
{
    QStringList partes;
    // 17 significant digits let a double survive the trip through text unchanged; fewer could
    // shift a quantity slightly before it is compared with the stock.
    for (double v : valores)
        partes << QString::number(v, 'g', 17);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

// "insert into <tabela> (c1, …) values (:0, …)" of the columns.
void InsereColunasTransf(TCommandBatch &lote, const QString &tabela,
                         const TColunasTransferencia &colunas)
{
    // Three lists grow in step, so the column, its placeholder and its value share one position.
    // Names are joined into the SQL as they are; only values are bound.
    QStringList nomes;
    QStringList marcas;
    QList<Variant> valores;
    for (const auto &[nome, valor] : colunas) {
        nomes << nome;
        // The size is read before the value is appended, so the first column gets :0, the second
        // :1, and so on.
        marcas << QLatin1Char(':') + QString::number(valores.size());
        valores << valor;
    }
    lote.Add(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                 nomes.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                 marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
             VarArrayOf(valores));
}

// The columns with `trocas` put in place of (or added to) those of the same name.
TColunasTransferencia ComTrocas(const TColunasTransferencia &colunas,
                                const TColunasTransferencia &trocas)
{
    // Columns without a replacement keep their order and come first; replacements follow at the
    // end. Names match without regard to case, so NFCOD in the caller's list cannot end up beside
    // nfcod in the same insert.
    TColunasTransferencia r;
    for (const auto &c : colunas)
        if (std::none_of(trocas.begin(), trocas.end(), [&c](const auto &t) {
                return t.first.compare(c.first, Qt::CaseInsensitive) == 0;
            }))
            r.push_back(c);
    // A null or empty replacement is left out, and the original of that name is already gone, so
    // the column does not appear in the insert at all and the table's default applies. Calls with
    // an empty first list use the function just for this filtering.
    for (const auto &t : trocas)
        if (!t.second.IsNull() && !t.second.IsEmpty())
            r.push_back(t);
    return r;
}

// One portion of a line taken from one lot. A line may have several, and their sum must cover the
// line's quantity; the amount is divided by the line's multiplier when written.
struct TLoteTransf
{
    // Filled by position as {lot, company, quantity}, while the query returns company before lot;
    // reordering these fields would swap the two codes without a compile error, both being int.
    int Lote = 0;
    int Empresa = 0;
    double Qtde = 0; // base units taken
};

// Reads one operation. A code of zero or less, or one with no row, returns with Codigo set, Existe
// not set and the other fields at their defaults, so callers get an empty Especie instead of an
// exception.
TOperacaoTransferencia LeOperacaoTransf(int codigo)
{
    TOperacaoTransferencia o;
    o.Codigo = codigo;
    if (codigo <= 0)
        return o;
    // The coalesces make null text arrive as an empty string and null codes as 0, the values that
    // the refusal checks test for. Fields are read below by position, so the select order matters.
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(QStringLiteral("select opnfsta, opnftopnfcod, trim(coalesce(opnfesp,'')), "
                                       "coalesce(opnfestpend,''), trim(coalesce(opnfpis_cst,'')), "
                                       "coalesce(opnfcfopcode,0), coalesce(opnfcfopcodi,0), "
                                       "coalesce(opnfcorresp,0) from opnf where opnfcod = :0"),
                        codigo);
    if (q->Eof())
        return o;
    o.Existe = true;
    o.Status = q->Fields(0).AsString().trimmed();
    o.Tipo = q->Fields(1).AsString().trimmed();
    o.Especie = q->Fields(2).AsString();
    o.EstoquePendente = q->Fields(3).AsString();
    o.PisCst = q->Fields(4).AsString();
    o.CfopEstadual = q->Fields(5).AsInteger();
    o.CfopInterestadual = q->Fields(6).AsInteger();
    o.Correspondente = q->Fields(7).AsInteger();
    return o;
}

} // namespace

// Returns the first column of that name, ignoring case, or an unassigned Variant when there is
// none. ComTrocas then drops such a value, which is how a column missing from the exit stays out
// of a derived insert.
Variant ValorColuna(const TColunasTransferencia &colunas, const QString &nome)
{
    for (const auto &[n, v] : colunas)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return Variant();
}

// The entry operation is not chosen by the caller: it is the one the exit operation names in
// opnfcorresp. Without a correspondent the code is 0 and Entrada stays blank, for the refusal
// check to report.
TOperacoesTransferencia LeOperacoesTransferencia(int operacao, int origem, int destino)
{
    TOperacoesTransferencia o;
    o.Saida = LeOperacaoTransf(operacao);
    o.Entrada = LeOperacaoTransf(o.Saida.Correspondente);
    const QString uf = QStringLiteral(
        "select munufsigla from par join mun on muncod = parmuncod where parcod = :0");
    o.MesmoEstado =
        RetornaValorSQL(uf, origem).AsString() == RetornaValorSQL(uf, destino).AsString();
    // The states of the two companies decide the CFOP: a transfer inside one state takes
    // opnfcfopcode of the entry operation, one across states takes opnfcfopcodi.
    o.CfopEntrada = o.MesmoEstado ? o.Entrada.CfopEstadual : o.Entrada.CfopInterestadual;
    return o;
}

// Returns the first problem found, or a null string when the pair can be used. The order matters:
// an exit operation that does not exist has no Especie and stops at the first test, and the
// entry's fields are looked at only once a correspondent is known.
QString RecusaOperacoesTransferencia(const TOperacoesTransferencia &o)
{
    const QString e = QString::number(o.Saida.Codigo);
    const QString c = QString::number(o.Entrada.Codigo);
    if (o.Saida.Especie.isEmpty())
        return QStringLiteral("A operação de Saída: ") + e + QStringLiteral(" não possui Espécie.");
    if (o.Saida.Correspondente < 1)
        return QStringLiteral(
                   "Não foi encontrada uma operação de Entrada correspondente à operação: ") +
               e;
    if (o.Entrada.Especie.isEmpty())
        return QStringLiteral("A operação de Entrada correspondente: ") + c +
               QStringLiteral(" não possui Espécie.");
    // Tests the CFOP already chosen for this pair of companies, so an operation may pass for a
    // transfer within the state and be refused for one across states.
    if (o.CfopEntrada <= 0)
        return QStringLiteral("Não foi encontrada um CFOP de Entrada na operação: ") + c;
    if (o.Entrada.PisCst.isEmpty())
        return QStringLiteral("Não foi encontrada um CST Pis/Cofins de Entrada na operação: ") + c;
    return QString();
}

// Writes the whole transfer and returns the codes, number and series of both invoices. It throws
// when there is no invoice number, when a moving operation asks for more than is available, or
// when lots do not cover a line; those three happen before any invoice row is queued.
TTransferenciaGravada GravaTransferencia(const TTransferencia &t, const void *dono)
{
    // Column list of nfi, read by the first call that needs it and kept for the life of the
    // process. A column added to the table while the program runs is not copied to entry lines
    // until a restart.
    static QString colunasNfi;
    const TOperacaoTransferencia &e = t.Operacoes.Saida;
    const TOperacaoTransferencia &c = t.Operacoes.Entrada;
    // `produtos` and `quantidades` run parallel to t.Itens, one entry per line; the checks below
    // index them with the line number minus one.
    std::vector<int> produtos;
    std::vector<double> quantidades; // base units
    for (const auto &item : t.Itens) {
        produtos.push_back(ValorColuna(item, QStringLiteral("nfiprocod")).AsInteger());
        // Packaging quantity times multiplier gives base units, the unit of stock and lots: 3
        // boxes of 12 become 36.
        quantidades.push_back(ValorColuna(item, QStringLiteral("nfiqtde")).AsFloat() *
                              ValorColuna(item, QStringLiteral("nfiuvemult")).AsFloat());
    }
    // A separate copy, sorted and without repeats, serves the locks and the final recount; sorting
    // `produtos` itself would break its match with the lines.
    std::vector<int> ordenados = produtos;
    std::sort(ordenados.begin(), ordenados.end());
    ordenados.erase(std::unique(ordenados.begin(), ordenados.end()), ordenados.end());

    // Covers everything down to Confirmar at the end. An exception on the way leaves the scope
    // without confirming, so both invoices and their movements stand or fall together.
    TEscopoTransacao transacao(dono);
    TTransferenciaGravada r;

    // The number (its sequence row locked until the end), the two codes, then the stock rows of
    // both companies, company then product: one round trip.
    TCommandBatch leitura(dbvux());
    // Results are fetched by the order of adding: 0 number and series, 1 and 2 the invoice codes,
    // 3 the company name, 4 and 5 the locks, 6 the column list. A statement inserted in between
    // shifts the indexes used below.
    leitura.Add(QStringLiteral("select numero, serie from f_seqnf(:0,:1)"),
                VarArrayOf({t.Origem, e.Codigo}));
    // PostgreSQL does not give back sequence values on rollback, so a refused transfer leaves a
    // gap in the invoice codes.
    leitura.Add(QStringLiteral("select nextval('nf_nfcod_seq')"));
    leitura.Add(QStringLiteral("select nextval('nf_nfcod_seq')"));
    leitura.Add(QStringLiteral("select pardes from par where parcod = :0"), Variant(t.Origem));
    // Lower company code first, whichever way the goods go: transfers from 5 to 2 and from 2 to 5
    // both start with company 2, so one waits for the other instead of the two deadlocking.
    for (int empresa : {std::min(t.Origem, t.Destino), std::max(t.Origem, t.Destino)})
        leitura.Add(SqlTravaEstoqueProdutos(), VarArrayOf({empresa, ListaInteirosSQL(ordenados)}));
    // Added last because it is optional; the indexes of the other results stay the same whether it
    // is there or not.
    if (colunasNfi.isEmpty())
        leitura.Add(SQLColunasNfi);
    leitura.Read();
    r.Numero = leitura.Value(0, 0).AsInteger();
    r.Serie = leitura.Value(0, 1).AsString();
    // Zero or less means the sequence gave no number for this company and operation. The company
    // name read in the batch is used only for this message.
    if (r.Numero <= 0)
        throw Exception(QStringLiteral("Não foi encontrado um número de nota para a operação :") +
                        QString::number(e.Codigo) + QStringLiteral(" e Empresa: ") +
                        QString::number(t.Origem) + QStringLiteral(" - ") +
                        leitura.Value(3).AsString());
    r.Saida = leitura.Value(1).AsInteger();
    r.Entrada = leitura.Value(2).AsInteger();
    if (colunasNfi.isEmpty())
        colunasNfi = leitura.Value(6).AsString();

    // Availability and lots, under the locks.
    const bool movimenta = e.Status == QLatin1String("G") || e.Status == QLatin1String("GC");
    // One list per line, in the order of t.Itens; it stays empty for a line whose product has no
    // lot control.
    std::vector<std::vector<TLoteTransf>> lotes(t.Itens.size());
    {
        // Sent in line order, so the ordinality returned as field 0 is the 1-based line number. A
        // line with several lots comes back as several consecutive rows, and one without lots as a
        // single row with null lot fields.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            SQLDisponivelLotesTransf(e.EstoquePendente == QLatin1String("S")),
            VarArrayOf({t.Origem, ListaInteirosSQL(produtos), ListaReaisSQL(quantidades)}));
        int anterior = 0;
        QString descricao;
        bool controlaLote = false;
        double coberto = 0;
        const auto confereLotes = [&](int n) {
            if (n > 0 && controlaLote && coberto + 1e-6 < quantidades[size_t(n - 1)])
                throw Exception(QStringLiteral("Lotes insuficientes para o produto: ") +
                                QString::number(produtos[size_t(n - 1)]) + QStringLiteral(" - ") +
                                descricao + QStringLiteral("."));
        };
        for (; !q->Eof(); q->Next()) {
            const int n = q->Fields(0).AsInteger();
            // First row of a new line: close the previous one before its description, lot flag and
            // running sum are overwritten.
            if (n != anterior) {
                confereLotes(anterior);
                anterior = n;
                descricao = q->Fields(2).AsString();
                controlaLote = q->Fields(3).AsString() == QLatin1String("S");
                coberto = 0;
                // Availability is compared once per line and only for status G or GC; for other
                // statuses the quantity is not limited here, though lot coverage is still
                // required.
                if (movimenta && quantidades[size_t(n - 1)] > q->Fields(4).AsFloat() + 1e-6)
                    throw Exception(MensagemDisponivelTransferencia + QStringLiteral("\r\n") +
                                    QString::number(produtos[size_t(n - 1)]) +
                                    QStringLiteral(" - ") + descricao);
            }
            // Null when the outer join found no lot for the line; such a row serves only for the
            // checks above.
            if (!q->Fields(6).IsNull()) {
                const TLoteTransf l{q->Fields(6).AsInteger(), q->Fields(5).AsInteger(),
                                    q->Fields(7).AsFloat()};
                lotes[size_t(n - 1)].push_back(l);
                coberto += l.Qtde;
            }
        }
        // The loop checks a line when the next one starts, so the last line needs its own call.
        confereLotes(anterior);
    }

    // One timestamp for both invoices, their lines and lots, so the pair carries identical dates.
    const QDateTime agora = t.Horario;
    // Statements are only queued here until Execute. Their order counts: the entry's lines and
    // lots are copied by SQL from the exit rows queued earlier.
    TCommandBatch lote(dbvux());
    // The exit invoice.
    InsereColunasTransf(
        lote, QStringLiteral("nf"),
        ComTrocas(t.Cabecalho, {{QStringLiteral("nfcod"), r.Saida},
                                {QStringLiteral("nfnum"), r.Numero},
                                {QStringLiteral("nfserie"), r.Serie},
                                {QStringLiteral("nfsta"), QStringLiteral("FT")},
                                {QStringLiteral("nftipoemissao"), QStringLiteral("P")}}));
    // An invoice's NF-e row, its key columns those of the invoice.
    const auto insereNFe = [&](int codigo, int empresa, int parceiro) {
        // Used for both invoices with company and partner exchanged: the exit passes origin then
        // destination, the entry destination then origin.
        InsereColunasTransf(lote, QStringLiteral("nfe"),
                            {{QStringLiteral("nfenfcod"), codigo},
                             {QStringLiteral("nfenfempparcod"), empresa},
                             {QStringLiteral("nfenfparcod"), parceiro},
                             {QStringLiteral("nfenfnum"), r.Numero},
                             {QStringLiteral("nfenfserie"), r.Serie},
                             {QStringLiteral("nfecadusuparcod"), t.Usuario},
                             {QStringLiteral("nfecadhorario"), agora}});
    };
    insereNFe(r.Saida, t.Origem, t.Destino);
    // Gives the 13 values shared by the stock movement and the pending-stock movement. Quantity
    // stays in packaging units with its multiplier beside it, and `saida` selects direction, text
    // and the status of the matching operation.
    const auto movimento = [&](int empresa, const TColunasTransferencia &item, bool saida,
                               double multiplicador, int documento) {
        const auto v = [&item](const char *nome) {
            return ValorColuna(item, QString::fromLatin1(nome));
        };
        return QList<Variant>{empresa,
                              v("nfiprocod"),
                              v("nfiuvecod"),
                              v("nfiuvedes").AsString(),
                              v("nfiuveun").AsString(),
                              multiplicador,
                              saida ? QStringLiteral("S") : QStringLiteral("E"),
                              saida ? e.Status : c.Status,
                              v("nfiqtde").AsFloat(),
                              t.Rotina,
                              saida ? HistoricoSaidaTransf : HistoricoEntradaTransf,
                              documento,
                              t.Usuario};
    };
    // Queues one lot movement. The lot's base units are turned back into the line's packaging: 24
    // units with a multiplier of 12 are written as 2. A multiplier of zero writes 0 instead of
    // dividing.
    const auto movimentoLote = [&](int empresa, const TColunasTransferencia &item, bool saida,
                                   const TLoteTransf &l, int documento) {
        const auto v = [&item](const char *nome) {
            return ValorColuna(item, QString::fromLatin1(nome));
        };
        const double mult = v("nfiuvemult").AsFloat();
        lote.Add(SQLEstlotemvTransf,
                 VarArrayOf({empresa, v("nfiprocod"), v("nfiuvecod"), v("nfiuvedes").AsString(),
                             v("nfiuveun").AsString(), mult, l.Lote,
                             saida ? QStringLiteral("S") : QStringLiteral("E"),
                             saida ? e.Status : c.Status, mult != 0 ? l.Qtde / mult : 0.0, t.Rotina,
                             saida ? HistoricoLoteSaidaTransf : HistoricoLoteEntradaTransf,
                             documento, t.Usuario}));
    };
    for (size_t i = 0; i < t.Itens.size(); ++i) {
        const TColunasTransferencia &item = t.Itens[i];
        // Numbering starts at 1 in the order of t.Itens. The lot rows store the same number, and
        // the entry's copies keep it, which ties lots to lines on both invoices.
        const int seq = int(i) + 1;
        InsereColunasTransf(lote, QStringLiteral("nfi"),
                            ComTrocas(item, {{QStringLiteral("nfinfcod"), r.Saida},
                                             {QStringLiteral("nfiseq"), seq},
                                             {QStringLiteral("nfinfempparcod"), t.Origem},
                                             {QStringLiteral("nfinfparcod"), t.Destino},
                                             {QStringLiteral("nfinfnum"), r.Numero},
                                             {QStringLiteral("nfinfserie"), r.Serie}}));
        const double mult = ValorColuna(item, QStringLiteral("nfiuvemult")).AsFloat();
        const QList<Variant> valores = movimento(t.Origem, item, true, mult, r.Saida);
        // The three values added fill :13 to :15 of the movement SQL; the pending movement below
        // takes the shared list without them.
        lote.Add(SQLEstmvTransf,
                 VarArrayOf(valores + QList<Variant>{t.Destino, e.Codigo,
                                                     QStringLiteral("SAIDA TRANSFERENCIA")}));
        if (e.EstoquePendente == QLatin1String("S"))
            lote.Add(SqlInsertEstpendmv(), VarArrayOf(valores));
        for (const TLoteTransf &l : lotes[i]) {
            movimentoLote(t.Origem, item, true, l, r.Saida);
            const auto v = [&item](const char *nome) {
                return ValorColuna(item, QString::fromLatin1(nome));
            };
            // The lot row repeats the invoice key and the line's packaging data. Its company is
            // the one f_apontar_lote returned with the lot, and both quantity columns receive the
            // same converted amount.
            InsereColunasTransf(
                lote, QStringLiteral("nfilote"),
                ComTrocas({}, {{QStringLiteral("nfilotenfcod"), r.Saida},
                               {QStringLiteral("nfilotenfiseq"), seq},
                               {QStringLiteral("nfilotelotecod"), l.Lote},
                               {QStringLiteral("nfilotecadusuparcod"), t.Usuario},
                               {QStringLiteral("nfilotecadhorario"), agora},
                               {QStringLiteral("nfilotenfempparcod"), l.Empresa},
                               {QStringLiteral("nfilotenfparcod"), t.Destino},
                               {QStringLiteral("nfilotenfnum"), r.Numero},
                               {QStringLiteral("nfilotenfserie"), r.Serie},
                               {QStringLiteral("nfiloteprocod"), v("nfiprocod")},
                               {QStringLiteral("nfiloteuvecod"), v("nfiuvecod")},
                               {QStringLiteral("nfiloteuvedes"), v("nfiuvedes")},
                               {QStringLiteral("nfiloteuveun"), v("nfiuveun")},
                               {QStringLiteral("nfiloteuvemult"), mult},
                               {QStringLiteral("nfiloteqtde"), mult != 0 ? l.Qtde / mult : 0.0},
                               {QStringLiteral("nfilotepuvecod"), v("nfipuvecod")},
                               {QStringLiteral("nfilotepuvedes"), v("nfipuvedes")},
                               {QStringLiteral("nfilotepuveun"), v("nfipuveun")},
                               {QStringLiteral("nfilotepuvemult"), v("nfipuvemult")},
                               {QStringLiteral("nfiloteuvenf"), v("nfiuvenf")},
                               {QStringLiteral("nfilotepqtde"), mult != 0 ? l.Qtde / mult : 0.0}}));
        }
    }

    // The entry invoice: same number and series, under C, awaiting its update ("NA").
    const auto doCabecalho = [&t](const char *nome) {
        return ValorColuna(t.Cabecalho, QString::fromLatin1(nome));
    };
    // Built from scratch rather than copied, so only the values named here reach the entry:
    // company and partner change places, while model, totals, weights and volumes come from the
    // exit header.
    InsereColunasTransf(lote, QStringLiteral("nf"),
                        ComTrocas({}, {{QStringLiteral("nfcadusuparcod"), t.Usuario},
                                       {QStringLiteral("nfcadhorario"), agora},
                                       {QStringLiteral("nfcod"), r.Entrada},
                                       {QStringLiteral("nfempparcod"), t.Destino},
                                       {QStringLiteral("nfparcod"), t.Origem},
                                       {QStringLiteral("nfnum"), r.Numero},
                                       {QStringLiteral("nfserie"), r.Serie},
                                       {QStringLiteral("nfsta"), QStringLiteral("NA")},
                                       {QStringLiteral("nfdtemi"), agora},
                                       {QStringLiteral("nfdtsai"), agora},
                                       {QStringLiteral("nfhrsai"), agora.time()},
                                       {QStringLiteral("nfopnfcod"), c.Codigo},
                                       {QStringLiteral("nfespecie"), c.Especie},
                                       {QStringLiteral("nftipoemissao"), QStringLiteral("T")},
                                       {QStringLiteral("nfmodelo"), doCabecalho("nfmodelo")},
                                       {QStringLiteral("nfvl"), doCabecalho("nfvl")},
                                       {QStringLiteral("nfvlpro"), doCabecalho("nfvlpro")},
                                       {QStringLiteral("nfpesobruto"), doCabecalho("nfpesobruto")},
                                       {QStringLiteral("nfpesoliq"), doCabecalho("nfpesoliq")},
                                       {QStringLiteral("nfvol"), doCabecalho("nfvol")},
                                       {QStringLiteral("nfnumvol"), doCabecalho("nfnumvol")},
                                       {QStringLiteral("nftipofrete"), QStringLiteral("0")},
                                       {QStringLiteral("nfobs"), QString()},
                                       {QStringLiteral("nfpvcod"), 0},
                                       {QStringLiteral("nfplpgcod"), 0},
                                       {QStringLiteral("nftccod"), 0},
                                       {QStringLiteral("nfsupparcod"), 0},
                                       {QStringLiteral("nfrcaauxparcod"), 0},
                                       {QStringLiteral("nfcarcod"), 0},
                                       {QStringLiteral("nftranspcod"), 0},
                                       {QStringLiteral("nfveicod"), 0},
                                       {QStringLiteral("nfmotparcod"), 0}}));
    insereNFe(r.Entrada, t.Destino, t.Origem);
    // The entry's lines: copies of the exit's (the multipliers as they are, so that the units
    // entered are the units that left, whatever the packaging), the entry's CFOP and PIS/COFINS
    // CST, one statement.
    {
        // SQL expressions that replace a copied column; k.p0 to k.p7 are the bound values of the
        // derived table in the statement below. Lookup here is case-sensitive, unlike ValorColuna,
        // so keys must be spelled as in the catalogue.
        static const QHash<QString, QString> trocas{
            {QStringLiteral("nfinfcod"), QStringLiteral("k.p0")},
            {QStringLiteral("nfinfempparcod"), QStringLiteral("k.p1")},
            {QStringLiteral("nfinfparcod"), QStringLiteral("k.p2")},
            {QStringLiteral("nficadusuparcod"), QStringLiteral("k.p3")},
            {QStringLiteral("nficadhorario"), QStringLiteral("k.p4")},
            {QStringLiteral("nficfopcod"), QStringLiteral("k.p5")},
            {QStringLiteral("nficstpiscofinscod"), QStringLiteral("k.p6")},
            {QStringLiteral("nfialtusuparcod"), QStringLiteral("null")},
            {QStringLiteral("nfialthorario"), QStringLiteral("null")}};
        const QStringList colunas = colunasNfi.split(QLatin1Char(','));
        QStringList expressoes;
        // A column without a replacement selects itself. The list nfinfcod,nfiseq becomes
        // k.p0,nfiseq, and since both lists come from the same split, target and source stay
        // aligned.
        for (const QString &coluna : colunas)
            expressoes << trocas.value(coluna, coluna);
        // p7 is the exit's code and picks the rows to copy, while p0 to p6 overwrite the key,
        // user, time, CFOP and CST. Wrapping the parameters in k lets each be cast once and used
        // by name.
        lote.Add(QStringLiteral("insert into nfi (") + colunas.join(QLatin1Char(',')) +
                     QStringLiteral(") select ") + expressoes.join(QLatin1Char(',')) +
                     QStringLiteral(" from (select cast(:0 as integer) as p0, cast(:1 as "
                                    "integer) as p1, cast(:2 as integer) as p2, cast(:3 as "
                                    "integer) as p3, cast(:4 as timestamp) as p4, cast(:5 as "
                                    "integer) as p5, cast(:6 as text) as p6, cast(:7 as integer) "
                                    "as p7) k join nfi on nfinfcod = k.p7 order by nfiseq"),
                 VarArrayOf({r.Entrada, t.Destino, t.Origem, t.Usuario, agora,
                             c.Codigo > 0 ? Variant(t.Operacoes.CfopEntrada) : Variant(), c.PisCst,
                             r.Saida}));
    }
    // Stock movements of the entry, with direction E and the entry operation's status, taken from
    // the same lines as the exit.
    for (const auto &item : t.Itens) {
        const double mult = ValorColuna(item, QStringLiteral("nfiuvemult")).AsFloat();
        const QList<Variant> valores = movimento(t.Destino, item, false, mult, r.Entrada);
        lote.Add(SQLEstmvTransf,
                 VarArrayOf(valores + QList<Variant>{t.Destino, c.Codigo,
                                                     QStringLiteral("ENTRADA TRANSFERENCIA")}));
        // Adds the received base units to the destination's blocked quantity, so 3 boxes of 12 add
        // 36. A null counts as 0; without a stock row for the product the update changes nothing.
        lote.Add(QStringLiteral("update est set estqtdebloq = coalesce(estqtdebloq,0) + :0 where "
                                "estempparcod = :1 and estprocod = :2"),
                 VarArrayOf({ValorColuna(item, QStringLiteral("nfiqtde")).AsFloat() * mult,
                             t.Destino, ValorColuna(item, QStringLiteral("nfiprocod"))}));
        if (c.EstoquePendente == QLatin1String("S"))
            lote.Add(SqlInsertEstpendmv(), VarArrayOf(valores));
    }
    // The destination receives the same lots and amounts picked at the origin; no new choice of
    // lots is made.
    for (size_t i = 0; i < t.Itens.size(); ++i)
        for (const TLoteTransf &l : lotes[i])
            movimentoLote(t.Destino, t.Itens[i], false, l, r.Entrada);
    // Copies the exit's lot rows under the entry's code, with its own company, partner, user and
    // time. Line number, lot and quantities are carried over unchanged, so the exit's lots must be
    // queued before this statement.
    lote.Add(QStringLiteral(
                 "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                 "nfilotecadusuparcod, nfilotecadhorario, nfilotenfempparcod, nfilotenfparcod, "
                 "nfilotenfnum, nfilotenfserie, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, "
                 "nfiloteuveun, nfiloteuvemult, nfiloteqtde, nfilotepuvecod, nfilotepuvedes, "
                 "nfilotepuveun, nfilotepuvemult, nfiloteuvenf, nfilotepqtde) select :0, "
                 "nfilotenfiseq, nfilotelotecod, :1, :2, :3, :4, nfilotenfnum, nfilotenfserie, "
                 "nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, "
                 "nfiloteqtde, nfilotepuvecod, nfilotepuvedes, nfilotepuveun, nfilotepuvemult, "
                 "nfiloteuvenf, nfilotepqtde from nfilote where nfilotenfcod = :5"),
             VarArrayOf({r.Entrada, t.Usuario, agora, t.Destino, t.Origem, r.Saida}));
    // Sends everything queued since the exit invoice. It has to come before the entry update and
    // the recount, which work on these rows.
    lote.Execute();

    // The entry updated at once when its operation keeps pending stock.
    if (c.EstoquePendente == QLatin1String("S")) {
        // Runs while the transaction is still open, on the entry invoice just written, so an
        // exception here also prevents the commit.
        TServicoAtualizacaoEntrada servico;
        servico.AdicionarNota(r.Entrada, r.Numero, c.Tipo, c.Codigo, t.Origem, r.Serie);
        servico.Executar(true, false);
        // What the service reports as ignored does not stop the transfer: it is handed back in
        // Aviso and the commit goes on, so the caller has to look at it.
        r.Aviso = servico.NotasIgnoradas();
    }
    // The destination's blocked quantity recounted for the products, before the commit.
    ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0, cast(:1 as integer[]))"),
               VarArrayOf({t.Destino, ListaInteirosSQL(ordenados)}));
    // The last step, because the number's row and the stock rows stay locked until the transaction
    // ends; the codes in `r` are returned only once the transfer is confirmed.
    transacao.Confirmar();
    return r;
}
