// Capturing a supplier's 500-item NF-e against a purchase order of 500 items on the entry
// against an order (the file read and validated, the checks, the received quantities, the
// invoice calculated, the file's note, the confrontation and the HTML report) against a floor
// of the same file read by TNotasFiscais::LoadFromFile and validated by ValidarSchemaXml, plus
// the same look-ups the capture sends (recorded from a capture) sent by bare libpq in one
// pipeline, and the capture's own report page set into a bare QTextBrowser of the report view's
// size, scrolled to its end (the page's layout is most of the capture); alternated round by
// round (which side goes first alternating too), medians. Then the report of 500 items against
// that of 50: the page rendered in the view (MostraCritica) and the same page in a bare view,
// alternated round by round, medians.
// ORVALEK_BENCH_ROUNDS sets the rounds (5). A GoogleTest program on a copy of the test template
// (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_captura_xml_pedido_bench

#include "CapturaBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/ui/Memo.h"
#include "receiving/DadosEntrada.h"
#include "receiving/FormNFPedCompra.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Empresa = 5001;

void MontaBase()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    for (const char *sql :
         {"insert into par (parcod, pardes, parcnpjcpf) values (5001, 'EMPRESA', "
          "'12345678000195'), (5902, 'OUTRA EMPRESA LTDA', '11222333000181')",
          "insert into emp (empparcod) values (5001)",
          "insert into conf (confempparcod) values (5001)",
          "insert into tc (tccod, tcdes) values (5903, 'BOLETO')",
          "insert into forn (forparcod, fortccod) values (5902, 5903)",
          "insert into marcas (marcascod, marcasdes) values (1, 'GERAL')",
          "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcpr) "
          "values (5924, 'COMPRA', 'E', 'CO', 'GC', 'A', 'S')",
          "insert into cfop_reverso values (5001, 5902, 5102, 1102)",
          "insert into cst_reverso values (5001, 5902, '01', '50')",
          "insert into pro (procod, prodes, promarcascod) select g, 'PRODUTO ' || g, 1 from "
          "generate_series(20001, 20500) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr) "
          "select g, g, 'P', 'CAIXA', 'CX', 6, 'S' from generate_series(20001, 20500) g",
          "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpemult, "
          "fpecodproforn) select 5001, 5902, g, 'P', 6, 'Q' || g from generate_series(20001, "
          "20500) g",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Empresa;
    Sessao.Login = QStringLiteral("ANA");
}

// An open order of the supplier: 10 of each of the first `itens` products at 10,50.
int Pedido(int itens)
{
    const int pedido = RetornaValorSQL(QStringLiteral("insert into pc (pcempparcod, pcsta, "
                                                      "pcforparcod, pcopnfcod, pctipofrete) "
                                                      "values (5001, 'AA', 5902, 5924, 'F') "
                                                      "returning pccod"))
                           .AsInteger();
    ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, "
                              "pciuvessegcod, pciuveun, pciuvemult, pciqtde, pcivl) select 5001, "
                              ":0, g, g, g, 'CX', 6, 10, 10.5 from generate_series(20001, 20000 + "
                              ":1) g"),
               VarArrayOf({pedido, itens}));
    return pedido;
}

// The screen with a new entry from the order.
TFormNFPedCompra *NovaEntrada(int pedido)
{
    auto *f = new TFormNFPedCompra;
    f->Show();
    entrada::AbreComParametros(f->QueryPC, {pedido, Empresa});
    entrada::AbreComParametros(f->QueryNF, {0, QString(), 0, 0});
    f->QueryNF->Insert();
    f->CarregaPedidoCompra();
    f->FisNFe1().Configuracoes().Arquivos().SetPathSchemas(PastaSchemasNFeTeste());
    return f;
}

void Fecha(TFormNFPedCompra *f)
{
    f->QueryNF->Cancel();
    delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The page set into a bare view of the report view's size and font and scrolled to its end, as
// the capture shows it: its time in ms (the view made and dropped untimed).
double PaginaNua(const QString &pagina, const QTextBrowser &modelo)
{
    QTextBrowser vista;
    vista.setOpenLinks(false);
    vista.setFont(modelo.font());
    vista.resize(modelo.size());
    vista.show();
    QElapsedTimer t;
    t.start();
    vista.setHtml(pagina);
    vista.verticalScrollBar()->setValue(vista.verticalScrollBar()->maximum());
    return double(t.nsecsElapsed()) / 1e6;
}

// A capture of `itens` items, for its report: the screen's rendering and the bare view's.
struct TRelatorio
{
    QTemporaryDir pasta;
    TFormNFPedCompra *f = nullptr;
    QString pagina;
    std::vector<double> tempos, nus;

    explicit TRelatorio(int itens)
    {
        const QString arquivo = EscreveNotaBench(pasta, itens, QStringLiteral("Q"));
        f = NovaEntrada(Pedido(itens));
        EXPECT_TRUE(f->CapturaArquivoXML(arquivo));
        pagina = f->PaginaCritica();
    }
    ~TRelatorio() { Fecha(f); }

    // The page rendered as a capture on a new screen renders it: into an empty view and memo
    // (the previous rendering cleared untimed).
    void Mostra()
    {
        f->WebBrowser1->clear();
        f->RichEditXML->Clear();
        QElapsedTimer t;
        t.start();
        f->MostraCritica();
        tempos.push_back(double(t.nsecsElapsed()) / 1e6);
        nus.push_back(PaginaNua(pagina, *f->WebBrowser1));
    }
};

// Medians of two series of rounds, their ratio and the rounds' ratios.
void ImprimeRazao(const char *titulo, const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> razoes;
    for (size_t i = 0; i < a.size(); ++i)
        razoes.push_back(a[i] / b[i]);
    std::printf("%s: 500 items %.2f ms, 50 items %.2f ms, %.2fx (rounds' ratios: median %.2fx, "
                "%.2f-%.2fx)\n",
                titulo, Mediana(a), Mediana(b), Mediana(a) / Mediana(b), Mediana(razoes),
                *std::min_element(razoes.begin(), razoes.end()),
                *std::max_element(razoes.begin(), razoes.end()));
}

// The report of 500 items against that of 50, rendered again round by round (which goes first
// alternating), and the same pages in a bare view; medians and the rounds' ratios.
void RelatoriosAlternados(int rodadas)
{
    TRelatorio quinhentos(500), cinquenta(50);
    for (int r = 0; r < rodadas + 1; ++r) {
        if (r % 2 == 0) {
            quinhentos.Mostra();
            cinquenta.Mostra();
        } else {
            cinquenta.Mostra();
            quinhentos.Mostra();
        }
        if (r == 0) // warming
            for (TRelatorio *t : {&quinhentos, &cinquenta}) {
                t->tempos.clear();
                t->nus.clear();
            }
    }
    std::printf("Report pages of %lld and %lld characters\n",
                static_cast<long long>(quinhentos.pagina.size()),
                static_cast<long long>(cinquenta.pagina.size()));
    ImprimeRazao("The report rendered", quinhentos.tempos, cinquenta.tempos);
    ImprimeRazao("The same pages in a bare view", quinhentos.nus, cinquenta.nus);
}

} // namespace

TEST(CapturaXmlPedidoBench, QuinhentosItens)
{
    constexpr int Itens = 500;
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    QTemporaryDir pasta;
    const QString arquivo = EscreveNotaBench(pasta, Itens, QStringLiteral("Q"));
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);
    TPisoCaptura pisoCaptura(arquivo, conn);
    const int rodadas = RodadasBench(5);
    TRodadasCaptura rodadasCaptura;
    QString pagina; // the report of the first (warming) round
    quint64 viagens = 0;
    for (int r = 0; r < rodadas + 1; ++r) {
        TFormNFPedCompra *f = NovaEntrada(Pedido(Itens));
        double ms = 0, msPiso = 0;
        const auto captura500 = [&] {
            if (r == 0)
                pisoCaptura.Grava(); // the look-ups of the first (warming) round
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer t;
            t.start();
            const bool ok = f->CapturaArquivoXML(arquivo);
            ms = double(t.nsecsElapsed()) / 1e6;
            viagens = dbvux().RoundTrips() - antes;
            TPisoCaptura::Para();
            EXPECT_TRUE(ok) << f->CriticasXML();
            EXPECT_EQ(f->QueryNFI->RecordCount(), Itens);
            if (r == 0)
                pagina = f->PaginaCritica();
        };
        const auto pisoRodada = [&] {
            QElapsedTimer t;
            t.start();
            pisoCaptura.Rodada();
            msPiso = double(t.nsecsElapsed()) / 1e6 + PaginaNua(pagina, *f->WebBrowser1);
        };
        TRodadasCaptura::Alterna(r, captura500, pisoRodada);
        Fecha(f);
        rodadasCaptura.Registra(r, ms, msPiso);
    }
    PQfinish(conn);
    pisoCaptura.ListaConsultas();
    const double c = rodadasCaptura.Captura(), p = rodadasCaptura.Piso();
    std::printf("Capturing a %d-item NF-e against its order: %.1f ms in %llu round trips; floor "
                "(read, schema, %zu look-ups pipelined, the %lld-character page in a bare view) "
                "%.1f ms; %.2fx (rounds' ratios: median %.2fx, %.2f-%.2fx)\n",
                Itens, c, static_cast<unsigned long long>(viagens), pisoCaptura.Consultas(),
                static_cast<long long>(pagina.size()), p, c / p, rodadasCaptura.RazaoMediana(),
                rodadasCaptura.RazaoMenor(), rodadasCaptura.RazaoMaior());
    RelatoriosAlternados(rodadas);
}
