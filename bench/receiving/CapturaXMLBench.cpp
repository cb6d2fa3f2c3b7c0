// Capturing a supplier's 500-item NF-e on the entry screen (the file read through the safe
// parse, validated against the official schema, loaded into the component, checked against the
// database and filled into the entry) against a floor of the same file read by
// TNotasFiscais::LoadFromFile and validated by ValidarSchemaXml, plus the same look-ups the
// capture sends (recorded from a capture) sent by bare libpq in one pipeline; alternated round
// by round (which side goes first alternating too), medians. ORVALEK_BENCH_ROUNDS sets the
// rounds (5). A GoogleTest program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_captura_xml_bench

#include "CapturaBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "platform/db/PgLink.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/ui/ToolBar.h"
#include "receiving/CapturaXMLEntrada.h"
#include "receiving/FormNF.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// MontaBase writes these values out as literals in its SQL: products 20001 to 20500 are the 500
// items, and company 5001 and operation 5924 appear there by number. A change here needs the same
// change there; with 501 items the note would carry P20501, which has no product row.
constexpr int Itens = 500, Empresa = 5001, Operacao = 5924;

void MontaBase()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    // The statements run in order, so regtrib 5990 exists before the company is updated to point
    // at it. The fpe rows hold the supplier's codes as 'P' || g, which must equal what
    // EscreveNotaBench writes with prefix "P": item 0 is P20001 and item 499 is P20500. The
    // closing analyze gives the planner statistics on the rows just inserted.
    for (const char *sql :
         {"insert into par (parcod, pardes, parcnpjcpf) values (5001, 'EMPRESA', "
          "'12345678000195'), (5902, 'OUTRA EMPRESA LTDA', '11222333000181')",
          "insert into emp (empparcod) values (5001)",
          "insert into conf (confempparcod) values (5001)",
          "insert into forn (forparcod) values (5902)",
          "insert into marcas (marcascod, marcasdes) values (1, 'GERAL')",
          "insert into regtrib (regtribcod, regtribdes) values (5990, 'LUCRO REAL')",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
          "cstpiscofins_cstcompra, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values "
          "('01', 5990, '50', 1.65, 7.6), ('50', 5990, null, 1.65, 7.6)",
          "update emp set empregtribcod = 5990 where empparcod = 5001",
          "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcped, "
          "opnfcpr, opnfcv, opnftipoemissaonf, opnf_nao_mov_est, opnfesp, opnfbloqest, "
          "opnfpiscofins) values (5924, 'COMPRA', 'E', 'CO', 'GC', 'A', 'N', 'N', 'N', 'T', 'N', "
          "'NF', 'N', 'N')",
          "insert into cfop_reverso values (5001, 5902, 5102, 1102)",
          "insert into pro (procod, prodes, promarcascod, proncm) select g, 'PRODUTO ' || g, 1, "
          "'22021000' from generate_series(20001, 20500) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr) "
          "select g, g, 'P', 'CAIXA', 'CX', 6, 'S' from generate_series(20001, 20500) g",
          "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpemult, fpecodproforn) select "
          "5001, 5902, g, 6, 'P' || g from generate_series(20001, 20500) g",
          "insert into est (estempparcod, estprocod, estcstpiscofinscod) select 5001, g, '01' "
          "from generate_series(20001, 20500) g",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Empresa;
    Sessao.Login = QStringLiteral("ANA");
}

} // namespace

TEST(CapturaXMLBench, QuinhentosItens)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    QTemporaryDir pasta;
    // One note serves both sides in every round. The folder is deleted with `pasta`, so it has to
    // outlive the loop.
    const QString arquivo = EscreveNotaBench(pasta, Itens, QStringLiteral("P"));
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);
    TPisoCaptura pisoCaptura(arquivo, conn);
    const int rodadas = RodadasBench(5);
    TRodadasCaptura rodadasCaptura;
    quint64 viagens = 0;
    // The extra round is the warm-up. With 5 rounds, r runs from 0 to 5: the floor goes first in
    // 1, 3 and 5, the capture in 2 and 4.
    for (int r = 0; r < rodadas + 1; ++r) {
        // Each round captures into a new screen and a new entry, so no round finds the items of
        // the one before. All of this setup, the schema folder included, stays outside the timed
        // part.
        auto *f = new TFormNF;
        f->Show();
        f->tbNovo->Click();
        f->QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(Operacao);
        f->ConfiguraTelaOperacao();
        TCapturaXMLNF &captura = f->CapturaXMLNF();
        captura.FisNFe1().Configuracoes().Arquivos().SetPathSchemas(PastaSchemasNFeTeste());
        // The floor does not run in round 0, so msPiso stays 0 there; Registra returns before
        // dividing by it.
        double ms = 0, msPiso = 0;
        const auto captura500 = [&] {
            // Recording starts here, after the screen is set up, so that the floor sends only the
            // capture's selects and none from opening the form.
            if (r == 0)
                pisoCaptura.Grava(); // the look-ups of the first (warming) round
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer t;
            t.start();
            const bool ok = captura.ValidaXMLNFe(arquivo);
            captura.InsereNotaXML();
            ms = double(t.nsecsElapsed()) / 1e6;
            // Overwritten each round, so the figure printed at the end is the last capture's.
            viagens = dbvux().RoundTrips() - antes;
            TPisoCaptura::Para();
            // Checked once the clock has stopped. A failed expectation does not end the test, so
            // the round still reaches its clean-up.
            EXPECT_TRUE(ok) << captura.Criticas();
            EXPECT_EQ(f->QueryNFI->RecordCount(), Itens);
        };
        const auto pisoRodada = [&] {
            QElapsedTimer t;
            t.start();
            pisoCaptura.Rodada();
            msPiso = double(t.nsecsElapsed()) / 1e6;
        };
        TRodadasCaptura::Alterna(r, captura500, pisoRodada);
        f->QueryNF->Cancel();
        delete f;
        // No event loop runs here, so objects waiting on deleteLater are destroyed by hand before
        // the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rodadasCaptura.Registra(r, ms, msPiso);
    }
    // The floor borrows this connection, so it is closed only after the last round.
    PQfinish(conn);
    pisoCaptura.ListaConsultas();
    const double c = rodadasCaptura.Captura(), p = rodadasCaptura.Piso();
    // Two ratios are printed because they can differ. For captures of 10, 20 and 30 ms against
    // floors of 5, 4 and 10 ms, c / p is 20 / 5 = 4.00x, while the rounds' ratios 2, 5 and 3 have
    // median 3.00x.
    std::printf("Capturing a %d-item NF-e: %.1f ms in %llu round trips; floor (read, schema, %zu "
                "look-ups pipelined) %.1f ms; %.2fx (rounds' ratios: median %.2fx, %.2f-%.2fx)\n",
                Itens, c, static_cast<unsigned long long>(viagens), pisoCaptura.Consultas(), p,
                c / p, rodadasCaptura.RazaoMediana(), rodadasCaptura.RazaoMenor(),
                rodadasCaptura.RazaoMaior());
}
