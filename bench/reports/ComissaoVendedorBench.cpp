// The commission by representative over a distributor's year (GeraAnoDistribuidor), every
// company and supervisor, the whole year, two measures, each side alternating round by round:
// - "&Selecionar" of the commission screen (the summary statement opened on the screen's query,
//   its scroll handler opening the first representative's invoices, every cell of the summary
//   read) against the same statement with the same values through bare libpq, every cell read
//   (the bare connection with the program's session settings: no JIT compilation);
// - "ov_comissao_vendedor" to a PDF in memory through the request path against its floor
//   (ListagemContraPiso.h).
// The year lacks what the commission reads, so it is added once before the rounds: the
// invoices take their representative's supervisor, the lines a commission rate (1 % to 2.5 %),
// one sale in fifty a return of a fifth of its lines with a penalty reason (the return lines
// without a rate, as the returns write them: they take the sale line's), and 3,000 vouchers
// ("CRV") of the representatives over the year, a third paid.
//     scripts/pg-local run build/bench/reports/reports_comissao_vendedor_bench

#include "../common/CelulasQuery.h"
#include "ListagemContraPiso.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "reports/ComissaoVendedor.h"
#include "reports/FormRelComissao.h"
#include "reports/RelatoriosComissao.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

TAnoBench &AnoComissao()
{
    static TAnoBench &ano = []() -> TAnoBench & {
        TAnoBench &a = AnoBench();
        // The bare side runs with the program's session settings (no JIT compilation).
        PQclear(ExecutaComandoNua(a.Conn, "set jit = off", {}));
        PGresult *feito = ExecutaComandoNua(a.Conn, "select 1 from opnf where opnfcod = 9901", {});
        const bool tem = PQntuples(feito) == 1;
        PQclear(feito);
        if (tem)
            return a;
        for (const QByteArray &sql : std::initializer_list<QByteArray>{
                 "begin",
                 "update nf set nfsupparcod = r.rcasupparcod from rca r where r.rcaparcod = "
                 "nf.nfrcaparcod",
                 "update nfi set nfipcrceperccom = 1 + (nfinfcod + nfiseq) % 4 * 0.5",
                 "insert into topnf (topnfcod, topnfdes) values ('DC', 'DEVOLUCAO') on conflict "
                 "do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (9901, "
                 "'DEVOLUCAO BENCH', 'E', 'DC')",
                 "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade) values (9901, "
                 "'AVARIA BENCH', 1)",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfsupparcod, nfnum, "
                 "nfserie, nfopnfcod, nfsta, nftipoemissao, nfmodelo, nfdtemi, nfcadhorario, "
                 "nfvl, nftccod, nfdevolnfcod, nfmotivdevolnfcod) select nfcod + 50000000, "
                 "nfempparcod, nfparcod, nfrcaparcod, nfsupparcod, nfnum, '9', 9901, 'FT', 'P', "
                 "'55', nfdtemi, nfcadhorario, round(nfvl / 5, 2), nftccod, nfcod, 9901 from nf "
                 "where nfserie = '1' and nfsta = 'FT' and nfcod % 50 = 0",
                 "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, "
                 "nfivlunit, nfivl) select i.nfinfcod + 50000000, i.nfiseq, i.nfiprocod, "
                 "i.nfiuvecod, i.nfiqtde, i.nfiuvemult, i.nfivlunit, i.nfivl from nfi i join nf "
                 "d on d.nfcod = i.nfinfcod + 50000000 where i.nfiseq % 5 = 1",
                 "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdvenc, "
                 "docdpag, docdevparcod) select 90000000 + g, 1 + g % 5, 'CRV', case when g % "
                 "3 = 0 then 'BA' else 'LA' end, 10 + g % 40, current_date - 1 - g % 365, case "
                 "when g % 3 = 0 then current_date - 1 - g % 365 end, 31001 + g % 300 from "
                 "generate_series(1, 3000) g",
                 "commit", "analyze nf", "analyze nfi", "analyze doc"})
            PQclear(ExecutaComandoNua(a.Conn, sql, {}));
        return a;
    }();
    return ano;
}

TParametrosRelatorio Pedido(const TAnoBench &ano)
{
    return TParametrosRelatorio(
        QStringLiteral("ov_comissao_vendedor"),
        {QStringLiteral("P_DTDE=") + ano.De.toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("P_DTATE=") + ano.Ate.toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("P_EMP=0"), QStringLiteral("P_SUP=0"), QStringLiteral("P_USU=10")});
}

void BM_ComissaoSelecionar(benchmark::State &state)
{
    TAnoBench &ano = AnoComissao();
    auto tela = std::make_unique<TFormRelComissao>();
    tela->FormCreate(tela.get());
    tela->Periodo.De->SetDate(ano.De);
    tela->Periodo.Ate->SetDate(ano.Ate);
    const QByteArray sql = ParseSqlParams(SQLComissaoVendedor()).Text;
    const QList<QByteArray> valores = {ano.De.toString(Qt::ISODate).toUtf8(),
                                       ano.Ate.toString(Qt::ISODate).toUtf8(), "0", "0"};
    qint64 linhas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela->bbSelecionarClick(nullptr);
                linhas = tela->QueryComissao->RecordCount();
                benchmark::DoNotOptimize(LeCelulasQuery(tela->QueryComissao));
            },
            [&] {
                PGresult *r = ExecutaComandoNua(ano.Conn, sql, valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
    }
    rodadas.Registra(state);
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(BM_ComissaoSelecionar)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_ComissaoVendedorPDF(benchmark::State &state)
{
    TAnoBench &ano = AnoComissao();
    MedeListagemContraPiso(state, *ListagemComissaoVendedor(), Pedido(ano), ano.Conn);
}
BENCHMARK(BM_ComissaoVendedorPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
