// Building the unsaved client return of a 990-item sale with a lot per item ("Total": every
// item and lot pre-filled with what is still returnable, the return CFOP of each item) on the
// return screen (TFormDevNF::CarregaDevolucao, the sale in QueryNFV), against its floor: the
// same item and lot rows with their returned sums read by the screen's own two statements
// through bare libpq, every cell read. A partial return of the first 100 items and lots is
// stored, so the returned sums are not empty. The two sides alternate round by round (which
// goes first alternating too); medians of the rounds. Goal: the screen within 2× of the floor.
// The statements the screen sends per build are counted (TDatabase::RoundTrips): constant.
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_devolucao") is dropped and made.
//     scripts/pg-local run build/bench/invoicing/invoicing_devolucao_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/returns/FormDevNF.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Itens = 990;
constexpr int Rodadas = 15;

// The company, its client, the sale operation, 990 products with a packaging and a lot each,
// the sale (with its NF-e row) and a stored partial return of its first 100 items and lots.
int PreparaBase(PGconn *conn)
{
    const char *const comandos[] = {
        "insert into par (parcod, pardes) values (1, 'EMPRESA'), (20, 'CLIENTE'), (10, 'USUARIO') "
        "on conflict do nothing",
        "insert into emp (empparcod) values (1) on conflict do nothing",
        "insert into conf (confempparcod) values (1) on conflict do nothing",
        "insert into cli (cliparcod) values (20) on conflict do nothing",
        "insert into cfop (cfopcod) values (1202) on conflict do nothing",
        "insert into cfop (cfopcod, cfop_devolucao) values (5102, 1202) on conflict (cfopcod) do "
        "update set cfop_devolucao = 1202",
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
        "opnftipoemissaonf) values (1, 'VENDA', 'S', 'VE', 'GC', 'NF', 'P'), (2, 'DEVOLUCAO', "
        "'E', 'DC', 'GC', 'NF', 'P')",
        "insert into pro (procod, prodes, proref) select g, 'PRODUTO ' || g, 'R' || g from "
        "generate_series(1, 990) g",
        "insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult) select g, 'P', 'UN', "
        "'UN', 1 from generate_series(1, 990) g",
        "insert into lote (lotecod, loteprocod, lotedes) select g, g, 'LOTE ' || g from "
        "generate_series(1, 990) g",
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi) "
        "values (1000, 1, 20, 500, '1', 1, 'FT', now())",
        "insert into nfe (nfenfcod) values (1000) on conflict do nothing",
        "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiuveun, "
        "nfiuvedes, nfiqtde, nfivl, nfivlunit, nficfopcod, nficstcod) select 1000, g, g, "
        "u.uvecod, 1, 'UN', 'UN', 10, 100, 10, 5102, '000' from generate_series(1, 990) g join "
        "uve_base u on u.uveprocod = g",
        "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfiloteprocod, "
        "nfiloteuvecod, nfiloteuvemult, nfiloteqtde) select 1000, g, g, g, u.uvecod, 1, 10 from "
        "generate_series(1, 990) g join uve_base u on u.uveprocod = g",
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
        "nfdevolnfcod) values (1001, 1, 20, 501, '1', 2, 'FT', 1000)",
        "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde) select "
        "1001, g + 1, g, u.uvecod, 1, 3 from generate_series(1, 100) g join uve_base u on "
        "u.uveprocod = g",
        "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfiloteprocod, "
        "nfiloteuvecod, nfiloteuvemult, nfiloteqtde) select 1001, g + 1, g, g, u.uvecod, 1, 3 "
        "from generate_series(1, 100) g join uve_base u on u.uveprocod = g",
        "analyze",
    };
    for (const char *c : comandos)
        PQclear(Executa(conn, c));
    return 1000;
}

// A statement of the screen with its named parameters as $1, $2 … in order of first use.
QByteArray Posicional(QString sql, QList<QString> &nomes)
{
    const QRegularExpression parametro(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString saida;
    int ultimo = 0;
    for (auto it = parametro.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > 0 && sql.at(m.capturedStart() - 1) == QLatin1Char(':'))
            continue; // a cast (::)
        if (!nomes.contains(m.captured(1)))
            nomes << m.captured(1);
        saida += sql.mid(ultimo, m.capturedStart() - ultimo) + QLatin1Char('$') +
                 QString::number(nomes.indexOf(m.captured(1)) + 1);
        ultimo = m.capturedEnd();
    }
    saida += sql.mid(ultimo);
    return saida.toUtf8();
}

// The floor: both statements, every cell read.
double PelaNua(PGconn *conn, const QByteArray &itens, const QByteArray &lotes, long &celulas)
{
    QElapsedTimer t;
    t.start();
    const char *venda = "1000";
    const char *parametrosItens[] = {nullptr, venda}; // :op (none yet), :venda
    for (const auto &[sql, n, p] :
         {std::tuple{itens, 2, parametrosItens}, std::tuple{lotes, 1, parametrosItens + 1}}) {
        PGresult *r = PQexecParams(conn, sql.constData(), n, nullptr, p, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        for (int i = 0; i < PQntuples(r); ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                celulas += PQgetlength(r, i, c) + (PQgetisnull(r, i, c) ? 0 : 1);
        PQclear(r);
    }
    return t.nsecsElapsed() / 1e6;
}

// The screen: the sale in QueryNFV, the return built ("Total"), then given up.
double PelaTela(TFormDevNF &tela, quint64 &idas)
{
    tela.QueryDev->Close();
    tela.QueryDev->Params()[0].SetValue(Variant(0));
    tela.QueryDev->Open();
    tela.QueryNFV->Close();
    tela.QueryNFV->Params()[0].SetValue(Variant(1000));
    tela.QueryNFV->Open();
    QElapsedTimer t;
    t.start();
    const quint64 antes = dbvux().RoundTrips();
    tela.CarregaDevolucao(true);
    idas = dbvux().RoundTrips() - antes;
    const double ms = t.nsecsElapsed() / 1e6;
    if (tela.QueryNFIDev->RecordCount() != Itens)
        throw std::runtime_error("itens construídos: " +
                                 std::to_string(tela.QueryNFIDev->RecordCount()));
    tela.QueryNFIDev->First();
    if (tela.QueryNFIDev->FieldByName(QStringLiteral("nfiqtde")).AsFloat() != 7)
        throw std::runtime_error("restante do primeiro item diferente de 7");
    tela.QueryDev->Cancel();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    ConfiguraAlocadorPrograma(); // as the program starts
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    try {
        const QByteArray base = NomeBancoBench("orvalek_bench_devolucao");
        PGconn *conn = CriaBancoBench(base);
        PreparaBase(conn);
        RegistrarParesColunasFaturamento();
        dbvux().SetConnectionString("dbname=" + base);
        dbvux().Open();
        TControleTransacao::DefinirBanco(&dbvux());
        DefineEmpresaSessao(1);
        Sessao.CodigoUsuario = 10;
        auto *tela = new TFormDevNF();
        tela->QueryNFE->Params()[0].SetValue(Variant(0));

        QList<QString> nomesItens, nomesLotes;
        const QByteArray sqlItens = Posicional(tela->QueryNFIV->SQL().Text(), nomesItens);
        const QByteArray sqlLotes = Posicional(tela->QueryNFILoteV->SQL().Text(), nomesLotes);
        if (nomesItens != QList<QString>{QStringLiteral("op"), QStringLiteral("venda")} ||
            nomesLotes != QList<QString>{QStringLiteral("venda")})
            throw std::runtime_error("parâmetros inesperados nas instruções da tela");

        std::vector<double> telaMs, nuaMs, razoes;
        quint64 idas = 0;
        long celulas = 0;
        // One round of each to warm both.
        PelaTela(*tela, idas);
        PelaNua(conn, sqlItens, sqlLotes, celulas);
        for (int r = 0; r < Rodadas; ++r) {
            double a = 0, b = 0;
            if (r % 2 == 0) {
                a = PelaTela(*tela, idas);
                b = PelaNua(conn, sqlItens, sqlLotes, celulas);
            } else {
                b = PelaNua(conn, sqlItens, sqlLotes, celulas);
                a = PelaTela(*tela, idas);
            }
            telaMs.push_back(a);
            nuaMs.push_back(b);
            razoes.push_back(a / b);
        }
        std::printf("devolução de %d itens com lotes: tela %.1f ms, nua %.1f ms, razão %.2f "
                    "(mín %.2f, máx %.2f); instruções da tela por construção: %llu\n",
                    Itens, Mediana(telaMs), Mediana(nuaMs), Mediana(razoes),
                    *std::min_element(razoes.begin(), razoes.end()),
                    *std::max_element(razoes.begin(), razoes.end()),
                    static_cast<unsigned long long>(idas));
        delete tela;
        PQfinish(conn);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
