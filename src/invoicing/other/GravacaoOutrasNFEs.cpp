#include "invoicing/other/GravacaoOutrasNFEs.h"

#include "core/data/ArraySQL.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"
#include "sales_queries/ValidacoesNFe.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr double Folga = 1e-6;

const QString SQLEstpendmvOutras =
    QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 "
                   "as numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                   "text),cast(:10 as text),:11,:12);");
const QString SQLEstlotemvOutras = QStringLiteral(
    "select f_insert_estlotemv(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as "
    "numeric),:6, cast(:7 as text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), "
    "cast(:11 as text), :12, :13)");

struct TItemGravacao
{
    int Seq = 0; // as saved: 1..n in the items' order
    int Produto = 0;
    int Embalagem = 0;
    QString Descricao, Unidade;
    double Multiplicador = 1;
    double Qtde = 0;
    bool ControlaLote = false;
    Variant PUvecod, PUvedes, PUveun, PUvemult, Uvenf;
};

struct TLoteGravacao
{
    int Lote = 0;
    int Empresa = 0;
    double Base = 0; // base units
};

Variant NuloSeVazio(const Variant &v)
{
    return v.IsEmpty() ? Variant::Null() : v;
}

// Product and packaging of a movement.
using TChaveEmbalagem = std::pair<int, int>;

} // namespace

QStringList ColunasCopiaOutrasNFEs(const QString &tabela)
{
    static QHash<QString, QStringList> colunas;
    if (!colunas.contains(tabela))
        colunas.insert(
            tabela,
            RetornaValorSQL(QStringLiteral("select string_agg(attname::text, ',' order by attnum) "
                                           "from pg_attribute where attrelid = cast(:0 as "
                                           "regclass) and attnum > 0 and not attisdropped and "
                                           "attgenerated = '' and attname::text not in (select "
                                           "gemea from colunas_gemeas where tabela = "
                                           "cast(:0 as text))"),
                            tabela)
                .AsString()
                .split(QLatin1Char(',')));
    return colunas.value(tabela);
}

QString SQLCopiaOutrasNFEs(const QString &tabela, const QHash<QString, QString> &trocas,
                           const QString &de)
{
    const QStringList colunas = ColunasCopiaOutrasNFEs(tabela);
    QStringList expressoes;
    for (const QString &c : colunas)
        expressoes << trocas.value(c, QStringLiteral("n.") + c);
    return QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
           colunas.join(QLatin1Char(',')) + QStringLiteral(") select ") +
           expressoes.join(QLatin1Char(',')) + QStringLiteral(" from ") + de;
}

QString RecusaEdicaoOutrasNFEs(int nfcod, int empresa)
{
    auto q = AbreConsultaSQL(QStringLiteral("select n.nfempparcod, coalesce(trim(e.nfechave),''), "
                                            "coalesce(trim(e.nfe_infprot_nprot),'') from nf n "
                                            "left join nfe e on e.nfenfcod = n.nfcod where "
                                            "n.nfcod = :0"),
                             nfcod);
    if (q->Eof())
        return MensagemNotaNaoEncontradaOutrasNFEs;
    if (q->Fields(0).AsInteger() != empresa)
        return MensagemOutraEmpresaOutrasNFEs;
    const QString recusa = RecusaAlteracaoNFe(nfcod);
    if (!recusa.isEmpty())
        return recusa;
    // the sender recorded the note's key and waits for the authority's answer
    if (!q->Fields(1).AsString().isEmpty() && q->Fields(2).AsString().isEmpty())
        return QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi enviada para "
                              "receita e aguarda a resposta.");
    return QString();
}

TOutrasNFEsGravada GravaOutrasNFEs(const TDadosGravacaoOutrasNFEs &d, const void *dono)
{
    TEscopoTransacao transacao(dono);
    TOutrasNFEsGravada r;

    // 1. the invoice's row, first of all locks
    auto nf = AbreConsultaSQL(QStringLiteral("select nfempparcod, nfopnfcod, nfnum, nfserie, "
                                             "nfparcod from nf where nfcod = :0 for update"),
                              d.Nota);
    if (nf->Eof())
        throw Exception(MensagemNotaNaoEncontradaOutrasNFEs);
    if (nf->Fields(0).AsInteger() != d.Empresa)
        throw Exception(MensagemOutraEmpresaOutrasNFEs);
    const bool nova = d.Nota <= 0;
    if (!nova) {
        const QString recusa = RecusaEdicaoOutrasNFEs(d.Nota, d.Empresa);
        if (!recusa.isEmpty())
            throw Exception(recusa);
    }
    const int operacao = nf->Fields(1).AsInteger();
    const int parceiro = nf->Fields(4).AsInteger();
    r.Codigo = d.Nota;
    r.Numero = nf->Fields(2).AsInteger();
    r.Serie = nf->Fields(3).AsString();
    auto op = AbreConsultaSQL(QStringLiteral("select coalesce(opnf_nao_mov_est,''), "
                                             "coalesce(opnfestpend,''), coalesce(opnfsta,'') "
                                             "from opnf where opnfcod = :0"),
                              operacao);
    const bool movimenta = op->Fields(0).AsString() == QLatin1String("N");
    const bool pendente = op->Fields(1).AsString() == QLatin1String("S");
    const QString status = op->Fields(2).AsString().trimmed();

    // 2. a new invoice's number (the sequence's row locked until the end) and key
    if (nova) {
        auto s = AbreConsultaSQL(QStringLiteral("select numero, serie from f_seqnf(:0,:1)"),
                                 VarArrayOf({d.Empresa, operacao}));
        if (s->Eof() || s->Fields(0).AsInteger() <= 0)
            throw Exception(QStringLiteral("Não foi encontrado um número de nota para a "
                                           "operação :") +
                            QString::number(operacao));
        r.Numero = s->Fields(0).AsInteger();
        r.Serie = s->Fields(1).AsString();
        r.Codigo = RetornaValorSQL(QStringLiteral("select nextval('nf_nfcod_seq')")).AsInteger();
        ColunasCopiaOutrasNFEs(QStringLiteral("nf")); // read before the writes
    }

    // 3. the items in their order, and the stock rows of their products
    std::vector<TItemGravacao> itens;
    {
        auto q = AbreConsultaSQL(
            QStringLiteral("select nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
                           "coalesce(nfiuvemult,1), coalesce(nfiqtde,0), "
                           "coalesce(estusacontrolelote,'N') = 'S', nfipuvecod, nfipuvedes, "
                           "nfipuveun, nfipuvemult, nfiuvenf from nfi left join est on "
                           "estempparcod = :0 and estprocod = nfiprocod where nfinfcod = :1 "
                           "order by nfiseq"),
            VarArrayOf({d.Empresa, d.Nota}));
        for (; !q->Eof(); q->Next()) {
            TItemGravacao i;
            i.Seq = int(itens.size()) + 1;
            i.Produto = q->Fields(0).AsInteger();
            i.Embalagem = q->Fields(1).AsInteger();
            i.Descricao = q->Fields(2).AsString();
            i.Unidade = q->Fields(3).AsString();
            i.Multiplicador = q->Fields(4).AsFloat();
            i.Qtde = q->Fields(5).AsFloat();
            i.ControlaLote = q->Fields(6).AsBoolean();
            i.PUvecod = q->Fields(7).Value();
            i.PUvedes = q->Fields(8).Value();
            i.PUveun = q->Fields(9).Value();
            i.PUvemult = q->Fields(10).Value();
            i.Uvenf = q->Fields(11).Value();
            itens.push_back(i);
        }
    }
    if (itens.empty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    // 4. what a saved invoice already moved: per product and packaging (packages), and its lots
    std::map<TChaveEmbalagem, double> movido;
    std::map<int, std::vector<TLoteGravacao>> lotes;    // product: lots in the order taken
    std::map<TChaveEmbalagem, TItemGravacao> retirados; // packagings no item has any more
    if (!nova && movimenta) {
        auto q = AbreConsultaSQL(
            QStringLiteral("select estmvprocod, estmvuvecod, max(estmvuvedes), max(estmvuveun), "
                           "max(estmvuvemult), sum(case when estmvnatcod = 'S' then estmvqtde "
                           "else -estmvqtde end) from estmv where estmvempparcod = :0 and "
                           "estmvdoccod = :1 and estmvhistorico in (:2, :3) group by 1, 2"),
            VarArrayOf({d.Empresa, d.Nota, HistoricoSaidaOutrasNFEs, HistoricoEstornoOutrasNFEs}));
        for (; !q->Eof(); q->Next()) {
            const TChaveEmbalagem k{q->Fields(0).AsInteger(), q->Fields(1).AsInteger()};
            movido[k] = q->Fields(5).AsFloat();
            TItemGravacao i;
            i.Produto = k.first;
            i.Embalagem = k.second;
            i.Descricao = q->Fields(2).AsString();
            i.Unidade = q->Fields(3).AsString();
            i.Multiplicador = q->Fields(4).AsFloat();
            retirados[k] = i;
        }
        auto l = AbreConsultaSQL(
            QStringLiteral("select nfiloteprocod, nfilotelotecod, nfilotenfempparcod, "
                           "sum(coalesce(nfiloteqtde,0) * coalesce(nfiloteuvemult,1)) from "
                           "nfilote where nfilotenfcod = :0 group by 1, 2, 3 order by "
                           "min(nfilotenfiseq), min(coalesce(nfilotecadhorario, now())), 2"),
            d.Nota);
        for (; !l->Eof(); l->Next())
            lotes[l->Fields(0).AsInteger()].push_back(
                {l->Fields(1).AsInteger(), l->Fields(2).AsInteger(), l->Fields(3).AsFloat()});
    }
    for (const auto &i : itens)
        retirados.erase({i.Produto, i.Embalagem});

    std::vector<int> produtos;
    for (const auto &i : itens)
        produtos.push_back(i.Produto);
    for (const auto &[k, i] : retirados)
        produtos.push_back(k.first);
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    TravaEstoqueProdutos(d.Empresa, produtos);

    // 5. the lots: more taken by f_apontar_lote (read under the locks), less given back
    struct TLoteMovimento
    {
        const TItemGravacao *Item;
        TLoteGravacao Lote;
        bool Saida;
    };
    std::vector<TLoteMovimento> movimentosLote;
    std::map<int, const TItemGravacao *> primeiroItem; // product: the item its lot rows go to
    if (movimenta) {
        std::map<int, double> desejado; // product: base units
        for (const auto &i : itens) {
            primeiroItem.emplace(i.Produto, &i);
            if (i.ControlaLote)
                desejado[i.Produto] += i.Qtde * i.Multiplicador;
        }
        for (const auto &[produto, lista] : lotes)
            desejado.emplace(produto, 0.0);
        for (const auto &[k, i] : retirados)
            primeiroItem.emplace(k.first, &i);
        std::vector<int> apontar;
        std::vector<double> faltas;
        for (const auto &[produto, base] : desejado) {
            double tem = 0;
            for (const auto &l : lotes[produto])
                tem += l.Base;
            if (base > tem + Folga) {
                apontar.push_back(produto);
                faltas.push_back(base - tem);
            } else if (base < tem - Folga) {
                double devolver = tem - base;
                auto &lista = lotes[produto];
                while (devolver > Folga && !lista.empty()) {
                    TLoteGravacao &ultimo = lista.back();
                    const double parte = std::min(devolver, ultimo.Base);
                    movimentosLote.push_back(
                        {primeiroItem[produto], {ultimo.Lote, ultimo.Empresa, parte}, false});
                    ultimo.Base -= parte;
                    devolver -= parte;
                    if (ultimo.Base <= Folga)
                        lista.pop_back();
                }
            }
        }
        if (!apontar.empty()) {
            QStringList partes;
            for (double f : faltas)
                partes << QString::number(f, 'g', 17);
            auto q = AbreConsultaSQL(
                QStringLiteral("select i.p, a.faploteempparcod, a.faplotecod, a.faploteqtdeate "
                               "from (select cast(:0 as integer) as emp) k cross join "
                               "unnest(cast(:1 as integer[]), cast(:2 as float8[])) with "
                               "ordinality as i(p, q, n) cross join lateral (select * from "
                               "f_apontar_lote(k.emp, i.p, cast(i.q as numeric(14,4))) with "
                               "ordinality where faploteqtdeate > 0) a order by i.n, "
                               "a.ordinality"),
                VarArrayOf({d.Empresa, ListaInteirosSQL(apontar),
                            QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}')}));
            for (; !q->Eof(); q->Next()) {
                const int produto = q->Fields(0).AsInteger();
                const TLoteGravacao l{q->Fields(2).AsInteger(), q->Fields(1).AsInteger(),
                                      q->Fields(3).AsFloat()};
                movimentosLote.push_back({primeiroItem[produto], l, true});
                auto &lista = lotes[produto];
                auto mesmo = std::find_if(lista.begin(), lista.end(), [&l](const auto &e) {
                    return e.Lote == l.Lote && e.Empresa == l.Empresa;
                });
                if (mesmo != lista.end())
                    mesmo->Base += l.Base;
                else
                    lista.push_back(l);
            }
        }
    }

    // 6. the writes, in one batch
    const QDateTime agora = DataHoraServidor();
    TCommandBatch lote(dbvux());
    if (nova) {
        // the work copy's header under the new key; its items follow, then it goes
        static const QHash<QString, QString> trocas{
            {QStringLiteral("nfcod"), QStringLiteral("k.p0")},
            {QStringLiteral("nfnum"), QStringLiteral("k.p1")},
            {QStringLiteral("nfserie"), QStringLiteral("k.p2")}};
        lote.Add(SQLCopiaOutrasNFEs(QStringLiteral("nf"), trocas,
                                    QStringLiteral("(select cast(:0 as integer) as p0, cast(:1 "
                                                   "as integer) as p1, cast(:2 as varchar) as "
                                                   "p2) k join nf n on n.nfcod = :3")),
                 VarArrayOf({r.Codigo, r.Numero, r.Serie, d.Nota}));
    } else {
        // lot rows are written anew below; they hold the items' numbers
        lote.Add(QStringLiteral("delete from nfilote where nfilotenfcod = :0"), d.Nota);
    }
    lote.Add(
        QStringLiteral("update nf set nfobs = :0, nfalthorario = :1, nfaltusuparcod = :2, "
                       "nftipoemissao = 'P', nf_cc_id = :3, nf_conta_id = :4, nfufsigla = "
                       ":5, nfmuncod = :6 where nfcod = :7"),
        VarArrayOf({d.Observacao, agora, d.Usuario, NuloSeVazio(d.CentroCusto),
                    NuloSeVazio(d.Conta), NuloSeVazio(d.UF), NuloSeVazio(d.Municipio), r.Codigo}),
        MensagemNotaNaoEncontradaOutrasNFEs);
    // the items 1..n in their order, under the invoice's key: a new invoice's key holds no
    // item yet, so they move there numbered in one statement; a saved invoice's items go
    // through negative numbers first, so that no two rows share a number on the way
    const QString numeraItens = QStringLiteral(
        "update nfi n set nfinfcod = :0, nfinfnum = :1, nfinfserie = :2, nfiseq = %1k.r from "
        "(select nfiseq, row_number() over (order by nfiseq) as r from nfi where nfinfcod = :3) "
        "k where n.nfinfcod = :3 and n.nfiseq = k.nfiseq");
    if (nova) {
        lote.Add(numeraItens.arg(QString()), VarArrayOf({r.Codigo, r.Numero, r.Serie, d.Nota}));
    } else {
        lote.Add(numeraItens.arg(QStringLiteral("-")),
                 VarArrayOf({r.Codigo, r.Numero, r.Serie, d.Nota}));
        lote.Add(
            QStringLiteral("update nfi set nfiseq = -nfiseq where nfinfcod = :0 and nfiseq < 0"),
            r.Codigo);
    }
    if (nova) {
        lote.Add(QStringLiteral("delete from nf where nfcod = :0"), d.Nota);
        lote.Add(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, "
                                "nfenfnum, nfenfserie, nfecadusuparcod, nfecadhorario) select "
                                "nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfcadusuparcod, "
                                "cast(:0 as timestamp) from nf where nfcod = :1"),
                 VarArrayOf({agora, r.Codigo}));
    } else {
        lote.Add(
            QStringLiteral(
                "insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, "
                "nfenfnum, nfenfserie, nfecadusuparcod, nfecadhorario) select "
                "nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfcadusuparcod, "
                "cast(:0 as timestamp) from nf where nfcod = :1 and not exists (select 1 from nfe "
                "where nfenfcod = nfcod)"),
            VarArrayOf({agora, r.Codigo}));
    }

    // the stock movements gathered by direction (one f_insert_estmv_lista call each, in the
    // items' order); the pending stock moves item by item
    struct TListaMovimentos
    {
        QList<Variant> Empresas, Produtos, Embalagens, Descricoes, Unidades, Multiplicadores,
            Quantidades;
    } saidas, entradas;
    const auto movimento = [&](const TItemGravacao &i, double qtde, bool saida) {
        TListaMovimentos &l = saida ? saidas : entradas;
        l.Empresas << Variant(d.Empresa);
        l.Produtos << Variant(i.Produto);
        l.Embalagens << Variant(i.Embalagem);
        l.Descricoes << Variant(i.Descricao);
        l.Unidades << Variant(i.Unidade);
        l.Multiplicadores << Variant(i.Multiplicador);
        l.Quantidades << Variant(qtde);
        if (pendente)
            lote.Add(SQLEstpendmvOutras,
                     VarArrayOf({d.Empresa, i.Produto, i.Embalagem, i.Descricao, i.Unidade,
                                 i.Multiplicador, saida ? QStringLiteral("S") : QStringLiteral("E"),
                                 status, qtde, d.Rotina,
                                 saida ? HistoricoSaidaOutrasNFEs : HistoricoEstornoOutrasNFEs,
                                 r.Codigo, d.Usuario}));
    };
    const auto listaMovimentos = [&](const TListaMovimentos &l, bool saida) {
        if (l.Produtos.isEmpty())
            return;
        lote.Add(QStringLiteral("select f_insert_estmv_lista(cast(:0 as integer[]), cast(:1 as "
                                "integer[]), cast(:2 as integer[]), cast(:3 as text[]), cast(:4 "
                                "as text[]), cast(:5 as numeric[]), cast(:6 as text), cast(:7 as "
                                "text), cast(:8 as numeric[]), cast(:9 as text), cast(:10 as "
                                "text), :11, :12, :13, :14, cast(:15 as text))"),
                 VarArrayOf({ArrayValoresSQL(l.Empresas), ArrayValoresSQL(l.Produtos),
                             ArrayValoresSQL(l.Embalagens), ArrayValoresSQL(l.Descricoes),
                             ArrayValoresSQL(l.Unidades), ArrayValoresSQL(l.Multiplicadores),
                             saida ? QStringLiteral("S") : QStringLiteral("E"), status,
                             ArrayValoresSQL(l.Quantidades), d.Rotina,
                             saida ? HistoricoSaidaOutrasNFEs : HistoricoEstornoOutrasNFEs,
                             r.Codigo, d.Usuario, parceiro, operacao, HistoricoSaidaOutrasNFEs}));
    };
    const auto movimentoLote = [&](const TLoteMovimento &m) {
        const TItemGravacao &i = *m.Item;
        lote.Add(
            SQLEstlotemvOutras,
            VarArrayOf({d.Empresa, i.Produto, i.Embalagem, i.Descricao, i.Unidade, i.Multiplicador,
                        m.Lote.Lote, m.Saida ? QStringLiteral("S") : QStringLiteral("E"), status,
                        i.Multiplicador != 0 ? m.Lote.Base / i.Multiplicador : 0.0, d.Rotina,
                        m.Saida ? HistoricoLoteOutrasNFEs : HistoricoLoteEstornoOutrasNFEs,
                        r.Codigo, d.Usuario}));
    };
    if (movimenta) {
        std::map<TChaveEmbalagem, double> desejado;
        for (const auto &i : itens)
            desejado[{i.Produto, i.Embalagem}] += i.Qtde;
        std::map<TChaveEmbalagem, bool> feito;
        for (const auto &i : itens) {
            const TChaveEmbalagem k{i.Produto, i.Embalagem};
            if (feito[k])
                continue;
            feito[k] = true;
            const double diferenca = desejado[k] - movido[k];
            if (std::abs(diferenca) > Folga)
                movimento(i, std::abs(diferenca), diferenca > 0);
            for (const auto &m : movimentosLote)
                if (m.Item == &i)
                    movimentoLote(m);
        }
        // a packaging no item has any more comes back whole
        for (const auto &[k, i] : retirados) {
            if (movido[k] > Folga)
                movimento(i, movido[k], false);
            for (const auto &m : movimentosLote)
                if (m.Item == &i)
                    movimentoLote(m);
        }
        listaMovimentos(saidas, true);
        listaMovimentos(entradas, false);
        // the invoice's lot rows as they stand now
        for (const auto &[produto, lista] : lotes) {
            const auto item = primeiroItem.find(produto);
            if (item == primeiroItem.end())
                continue;
            const TItemGravacao &i = *item->second;
            for (const auto &l : lista) {
                if (l.Base <= Folga)
                    continue;
                const double qtde = i.Multiplicador != 0 ? l.Base / i.Multiplicador : 0.0;
                lote.Add(
                    QStringLiteral(
                        "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                        "nfilotecadusuparcod, nfilotecadhorario, nfilotenfempparcod, "
                        "nfilotenfparcod, nfilotenfnum, nfilotenfserie, nfiloteprocod, "
                        "nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, "
                        "nfiloteqtde, nfilotepqtde, nfilotepuvecod, nfilotepuvedes, "
                        "nfilotepuveun, nfilotepuvemult, nfiloteuvenf) values (:0, :1, :2, :3, "
                        ":4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :14, :15, :16, :17, "
                        ":18, :19)"),
                    VarArrayOf({r.Codigo,    i.Seq,       l.Lote,    d.Usuario,       agora,
                                l.Empresa,   parceiro,    r.Numero,  r.Serie,         i.Produto,
                                i.Embalagem, i.Descricao, i.Unidade, i.Multiplicador, qtde,
                                i.PUvecod,   i.PUvedes,   i.PUveun,  i.PUvemult,      i.Uvenf}));
            }
        }
    }
    // the products' blocked stock recounted inside, their rows already locked
    lote.Add(QStringLiteral("select f_tratar_bloqueada(:0, cast(:1 as integer[]))"),
             VarArrayOf({d.Empresa, ListaInteirosSQL(produtos)}));
    lote.Execute();
    transacao.Confirmar();
    return r;
}
