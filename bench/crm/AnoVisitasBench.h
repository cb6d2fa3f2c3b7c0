#pragma once

// What the customer-relations benchmarks share: the distributor's year (GeraAnoDistribuidor:
// 20,000 clients) with a year of visits (each client visited once a month by its seller, every
// second client with a pending visit), made once per program in its own database, and a
// selection's statement sent bare through libpq with the same bound values, every cell read.
#include "../common/ComandoNuaBench.h"
#include "../common/InstrucaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/SQLParametrizadoNua.h"
#include "ListagemContraPiso.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"

#include <libpq-fe.h>

#include <algorithm>
#include <functional>

namespace BenchCRM {

inline void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql, {}));
}

// The year in $ORVALEK_BENCH_DB (default `bancoPadrao`), dropped and created again once per
// program; ORVALEK_BENCH_CLIENTES (default 20,000) and ORVALEK_BENCH_NOTAS (default 5,000: the
// lists read the invoices only through each client's sum) size it. `acrescimo` adds a
// benchmark's own rows before the statistics are taken. The program's connection is opened on
// it for company 1 and user 10, a bare libpq connection beside it.
inline TAnoBench &AnoComVisitas(const char *bancoPadrao,
                                const std::function<void(PGconn *)> &acrescimo = {})
{
    static TAnoBench ano = [&] {
        TTamanhoAnoDistribuidor tamanho;
        tamanho.Clientes = qEnvironmentVariableIntValue("ORVALEK_BENCH_CLIENTES");
        if (tamanho.Clientes <= 0)
            tamanho.Clientes = 20000;
        tamanho.Notas = qEnvironmentVariableIntValue("ORVALEK_BENCH_NOTAS");
        if (tamanho.Notas <= 0)
            tamanho.Notas = 5000;
        tamanho.ContasPagar = std::max(100, tamanho.Notas / 10);
        tamanho.NotasCompra = std::max(100, tamanho.Notas / 10);
        const QByteArray banco = NomeBancoBench(bancoPadrao);
        TAnoBench a;
        a.Conn = CriaBancoAnoDistribuidor(banco, tamanho);
        Executa(a.Conn,
                "insert into visitas (visitas_cliparcod, visitas_dlan, visitas_data_agendamento, "
                "visitas_data_realizacao, visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
                "visitas_tipo, visitas_atend, visitas_nat, visitas_obs, visitas_funparcod) "
                "select c.cliparcod, x.d - interval '7 days', x.d, x.d + interval '2 hours', "
                "c.clircaparcod, c.clircaparcod, (array['N','R','P'])[1 + (c.cliparcod + m) % 3], "
                "'A', case when m % 2 = 0 then 'I' else 'E' end, 'VISITA DO MES ' || m, "
                "c.clircaparcod from cli c cross join generate_series(1, 12) m cross join lateral "
                "(select current_date - 365 + m * 30 + c.cliparcod % 25 + time '09:00' as d) x "
                "where c.cliparcod >= 40001");
        Executa(a.Conn,
                "insert into visitas (visitas_cliparcod, visitas_data_agendamento, "
                "visitas_cod_vendedor, visitas_tipo, visitas_nat, visitas_funparcod) select "
                "cliparcod, current_date + 1 + cliparcod % 30 + time '10:00', clircaparcod, 'N', "
                "'I', clircaparcod from cli where cliparcod >= 40001 and cliparcod % 2 = 0");
        if (acrescimo)
            acrescimo(a.Conn);
        Executa(a.Conn, "analyze");
        AbreConexaoBench(banco);
        Sessao.CodigoUsuario = 10;
        return a;
    }();
    return ano;
}

} // namespace BenchCRM
