// The NF-e sender's road against the tax-authority mock (TLS, no latency): orders of 20 lines
// billed by "f_realizar_faturamento" and committed, then one cycle of the sender (TEnvioNFe:
// the pending list, generation, signing, validation, the batches of 50, the protocols recorded,
// each DANFE saved as PDF), for 10 orders once, and for 100 orders alternated round by round
// with the same 100 notes built from in-memory models by the component alone (no database:
// generated, signed, validated, sent in the same batches to the same mock, the same PDFs).
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_nfe_envio") is dropped and made from
// the product generator (2,000 products, one company) with PreparaVendas and PreparaFaturamento
// (410 orders of 20 lines, a history of 5,000 invoices marked authorised).
//     scripts/pg-local run build-rel/bench/nfe/nfe_envio_bench
// Goals: the 100 orders billed and authorised within 2× the component alone; the cost of a note
// in the run of 100 within 1.5× its cost in the run of 10 ("s_por_nota").

#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/EnvioNFe.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Itens = 20;
constexpr int NotasPorRodada = 100;
constexpr int Rodadas = 4;
const QString kSchemasEnvio = QStringLiteral(ORV_PASTA_SCHEMAS_ENVIO);

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;
std::unique_ptr<TScriptedDialogs> Dialogos;
std::unique_ptr<TTaxAuthorityMock> Fisco;
std::unique_ptr<TFiscoConsultasMock> Consultas;
int ProximoPedido = 0; // the orders not billed yet, by code from here

QString PastaTemp(const char *nome)
{
    return Pasta->filePath(QString::fromLatin1(nome));
}

// The component set as the tests set it: the schemas, the test PKI, the mock's addresses.
void ConfiguraComponente(TFisNFe &nfe)
{
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    conf.Arquivos().SetPathSchemas(kSchemasEnvio);
    conf.Arquivos().Salvar = false;
    conf.Geral().Salvar = false;
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.WebServices().Params = TabelaServicosNFeTeste(Fisco->Url(QString()));
    conf.WebServices().SetTimeOut(30000);
    nfe.SSL().SetPastaCA(PkiTeste().PastaCA);
}

// Answers as the sender's window does; what goes wrong is printed on stderr.
class TTelaSilenciosa : public IObserverNFE
{
public:
    static void Relata(const QString &texto)
    {
        std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
    }
    int Mensagem(const QString &, int, int situacao) override { return situacao == 6 ? 6 : 0; }
    void Informar(const QString &) override {}
    void SelecionarNota(const QString &) override {}
    void Progresso(const QString &) override {}
    void ResultadoDPEC(const QString &, const QString &, const QString &, const QString &) override
    {
    }
    void ResultadoEnvio(const QString &numero, const QString &, const QString &status,
                        const QString &motivo, int) override
    {
        if (status != u"confirmada")
            Relata(numero + QStringLiteral(": ") + status + QStringLiteral(" - ") + motivo);
    }
    void RegistrarLog(const QString &) override {}
    void ResultadoConsulta(const QString &, const QString &, const QString &, const QString &,
                           const QString &, const QString &, const QString &) override
    {
    }
};

void Prepara()
{
    Conexao = CriaBancoBench(NomeBancoBench("orvalek_bench_nfe_envio"));
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 2000;
    tamanho.Empresas = 1;
    GeraProdutos(Conexao, tamanho);
    PreparaVendas(Conexao, tamanho);
    PreparaFaturamento(Conexao, 10 + NotasPorRodada * Rodadas, Itens);
    Pasta = std::make_unique<QTemporaryDir>();
    for (const char *p : {"inst", "xml", "pdf"})
        QDir(Pasta->path()).mkpath(QString::fromLatin1(p));
    const QByteArray pastas = "confdirinst = '" + PastaTemp("inst").toUtf8() +
                              "', conf_dir_arq_xml = '" + PastaTemp("xml").toUtf8() +
                              "', conf_dir_arq_pdf = '" + PastaTemp("pdf").toUtf8() + "/'";
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "update par set parcnpjcpf = '12345678000195', parrua = 'RUA DAS FLORES', parbai = "
             "'CENTRO', parcep = '01001-000', parierg = '111111111119' where parcod = 1",
             "update par set parcnpjcpf = lpad((11222333000000 + parcod)::text, 14, '0'), "
             "parrua = 'RUA A', parbai = 'BAIRRO', parcep = '01002-000', parierg = null where "
             "parcod > 20000",
             "update cli set cli_ie_ent = null where cliparcod > 20000",
             "insert into conf (confempparcod) select 1 where not exists (select 1 from conf "
             "where confempparcod = 1)",
             "update conf set conf_nfe_uf = 'SP', conf_usa_nfe = 'S', " + pastas +
                 " where confempparcod = 1",
             "update est set estpis_cst = '01', estpis = 1.65, estcofins_cst = '01', estcofins "
             "= 7.6",
             // the company's history was authorised long ago
             "insert into nfe (nfenfcod, nfe_infprot_nprot) select nfcod, '1' from nf on "
             "conflict (nfenfcod) do update set nfe_infprot_nprot = '1'",
             "analyze",
         })
        ExecutaBench(Conexao, sql);
    PGresult *r = PQexec(Conexao, "select min(pvcod) from pv where pvempparcod = 1");
    ProximoPedido = QByteArray(PQgetvalue(r, 0, 0)).toInt();
    PQclear(r);

    Dialogos = std::make_unique<TScriptedDialogs>();
    Dialogos->OnFailure = [](const QString &falha) {
        std::fprintf(stderr, "mensagem inesperada: %s\n", falha.toUtf8().constData());
        std::exit(1);
    };
    qputenv("ORVALEK_HOME", Pasta->path().toUtf8());
    QFile ini(TDMNFe::ArquivoIni());
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("não foi possível gravar o .ini");
    ini.write("[WebService]\nAmbiente=1\n[DANFE]\nnum_copias=0\n");
    ini.close();
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    DefineEmpresaSessao(1);

    Fisco = std::make_unique<TTaxAuthorityMock>();
    Consultas = std::make_unique<TFiscoConsultasMock>(kSchemasEnvio);
    Consultas->PollsEmProcessamento = 0;
    Consultas->Registrar(*Fisco);
    Fisco->RegistrarServicoSoap("/ws/NFeStatusServico4",
                                kSchemasEnvio + QStringLiteral("/consStatServ_v4.00.xsd"),
                                TTaxAuthorityMock::ServicoStatus());
}

int ContaAutorizadas(const QByteArray &serie)
{
    PGresult *r = PQexec(Conexao, "select count(*) from nf join nfe on nfenfcod = nfcod where "
                                  "nf.nfserie = '" +
                                      serie + "' and nfe_infprot_cstat = '100'");
    const int n = QByteArray(PQgetvalue(r, 0, 0)).toInt();
    PQclear(r);
    return n;
}

// The sender as the billing screens drive it: the next `n` orders billed and committed, then
// one cycle of the sender; false when the cycle did not end.
bool FaturaEEnvia(TEnvioNFe &envio, int n)
{
    const QByteArray primeiro = QByteArray::number(ProximoPedido);
    const QByteArray ultimo = QByteArray::number(ProximoPedido + n - 1);
    ExecutaBench(Conexao, "begin");
    ExecutaBench(Conexao, "select count(*) from (select (select f_realizar_faturamento(10, "
                          "1, pvcod, 0, now()::timestamp, now()::timestamp, 0, 0, 0) limit "
                          "1) from pv where pvempparcod = 1 and pvcod between " +
                              primeiro + " and " + ultimo + " order by pvcod) f");
    ExecutaBench(Conexao, "commit");
    ProximoPedido += n;
    return envio.ExecutarCiclo();
}

// The sender with its module and silent window.
struct TRemetente
{
    TRemetente()
    {
        dm.EsperaDefinirTelaMs = 0;
        ConfiguraComponente(*dm.FisNFe1);
        dm.FisNFeDANFeRL1->MostraPreview = false;
        dm.FisNFeDANFeRL1->MostraStatus = false;
        dm.DefinirTela(&tela);
    }
    TDMNFe dm;
    TTelaSilenciosa tela;
    TEnvioNFe envio{dm};
};

QString PastaNotasAutomaticas()
{
    return PastaTemp("inst") + QStringLiteral("/XML_AUTOMATICO");
}

// The signed notes the last cycles saved.
QStringList NotasSalvas()
{
    QStringList notas;
    QDirIterator it(PastaTemp("inst"), {QStringLiteral("NFe*-nfe.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            notas << QString::fromUtf8(f.readAll());
    }
    return notas;
}

// The next 10 orders billed and sent, once: the cost of a note in a small run, to compare with
// the runs of 100.
void BM_FaturarEEnviar10(benchmark::State &state)
{
    TRemetente r;
    const int antes = ContaAutorizadas("1");
    for (auto _ : state)
        if (!FaturaEEnvia(r.envio, 10))
            state.SkipWithError("ciclo não concluído");
    if (ContaAutorizadas("1") - antes != 10)
        state.SkipWithError("notas não autorizadas");
    state.counters["s_por_nota"] = benchmark::Counter(
        10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FaturarEEnviar10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The component alone on the notes of a run, from in-memory models: one component a batch (the
// sender's batches: at most 50 notes and MaximoTamanhoLote characters), loaded before the
// clock starts; then generated, signed, validated, sent to the same mock with the receipt
// query, each DANFE saved as PDF.
class TComponenteSozinho
{
public:
    void Carrega(const QStringList &notas)
    {
        lotes_.clear();
        QList<qsizetype> tamanhos;
        for (const QString &xml : notas)
            tamanhos << xml.size();
        for (const QList<int> &lote : TEnvioNFe::LotesPorTamanho(tamanhos)) {
            auto l = std::make_unique<TLote>();
            ConfiguraComponente(l->nfe);
            l->nfe.Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
            l->danfe.MostraPreview = false;
            l->danfe.MostraStatus = false;
            l->danfe.SetPathPDF(PastaTemp("pdf") + u'/');
            l->nfe.SetDANFE(&l->danfe);
            for (int i : lote)
                l->nfe.NotasFiscais().LoadFromString(notas.at(i), false);
            lotes_.push_back(std::move(l));
        }
    }

    // The notes authorised.
    int Envia()
    {
        int autorizadas = 0;
        for (const auto &l : lotes_) {
            TNotasFiscais &lista = l->nfe.NotasFiscais();
            lista.GerarNFe();
            lista.Assinar();
            lista.Validar();
            TNFeRecepcao &enviar = l->nfe.WebServices().Enviar();
            enviar.Lote = QStringLiteral("0");
            enviar.Sincrono = false;
            if (!enviar.Executar())
                return -1;
            TNFeRetRecepcao &retorno = l->nfe.WebServices().Retorno();
            retorno.Recibo = enviar.Recibo;
            retorno.Executar();
            for (int j = 0; j < lista.Count(); ++j)
                if (lista.Items(j)->Confirmada()) {
                    lista.Items(j)->ImprimirPDF();
                    ++autorizadas;
                }
        }
        return autorizadas;
    }

private:
    struct TLote
    {
        TFisNFe nfe;
        TFisNFeDANFeRL danfe;
    };
    std::vector<std::unique_ptr<TLote>> lotes_;
};

// The road of 100 orders (billed and sent by the sender, its signed notes cleared untimed before
// it) alternated round by round with the component alone on the notes of the latest road run.
// The first round runs the road first, so the component always has its 100 notes.
void BM_FaturarEEnviar100ContraComponente(benchmark::State &state)
{
    TRemetente r;
    TComponenteSozinho componente;
    const int antes = ContaAutorizadas("1");
    int rodadasEstrada = 0;
    int autorizadasComponente = 0;
    const char *falha = nullptr;
    TRodadasAlternadas rodadas("estrada", "componente");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                if (!FaturaEEnvia(r.envio, NotasPorRodada))
                    falha = "ciclo não concluído";
                ++rodadasEstrada;
            },
            [&] { autorizadasComponente = componente.Envia(); },
            [] { QDir(PastaNotasAutomaticas()).removeRecursively(); },
            [&] { componente.Carrega(NotasSalvas()); });
    if (!falha && ContaAutorizadas("1") - antes != NotasPorRodada * rodadasEstrada)
        falha = "notas não autorizadas";
    if (!falha && autorizadasComponente != NotasPorRodada)
        falha = "notas não autorizadas pelo componente";
    if (falha)
        state.SkipWithError(falha);
    rodadas.Registra(state);
    state.counters["s_por_nota"] =
        benchmark::Counter(NotasPorRodada * 2, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_FaturarEEnviar100ContraComponente)
    ->Iterations(Rodadas)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
