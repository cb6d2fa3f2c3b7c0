// Every report the program's code asks for by name is drawn by the program itself: the names are
// read from the sources (every "ov_…" text outside the tests) and from the print manager's seed,
// and each one, looked up as a request finds it, is registered with the report kit and drawn on
// the demo data into a PDF whose text is read back. None is left to the outside viewer.

#include "app/tests/PercursoDemoTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/PdfProbe.h"

#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <gtest/gtest.h>

namespace {

// Names the sources mention only as examples of how a name is written.
const QSet<QString> ExemplosDeNome = {QStringLiteral("ov_x")};

// Reports that answer the demo's request with their own Portuguese refusal: the annual mining
// report and the loan contracts' list have no data in the program yet and say so in the print
// manager's words; the others print one document the demo has none of (an attendance sheet, a
// payroll, a supplier return, a correction letter, a service note, a protested title, a goods
// receipt, a gate occurrence, an import proposal), and their own tests draw them.
const QSet<QString> RecusamNoDemo = {
    QStringLiteral("ov_anual_lavra"),
    QStringLiteral("ov_lista_contrato_comodato"),
    QStringLiteral("ov_ficha_atendimento"),
    QStringLiteral("ov_folha_pagamento"),
    QStringLiteral("ov_folha_pagamento_completa"),
    QStringLiteral("ov_mapa_devolforn"),
    QStringLiteral("ov_carta_correcao_nfcce"),
    QStringLiteral("ov_carta_correcao_nfcce_serv"),
    QStringLiteral("ov_rascunho_nfserv_2vias"),
    QStringLiteral("ov_carta_protesto"),
    QStringLiteral("ov_sugestao_preco"),
    QStringLiteral("ov_levantamento_st"),
    QStringLiteral("ov_ocorrencia_portaria_duplo"),
    QStringLiteral("ov_proposta_importacao"),
};

// Every report name the code asks for: quoted "ov_…" texts in the sources outside the tests,
// and the reports of the print manager's layouts (the seed's 'ov_…' values).
QStringList RelatoriosSolicitados()
{
    QSet<QString> nomes;
    const QRegularExpression naFonte(QStringLiteral("\"(ov_[A-Za-z0-9_]*[A-Za-z0-9])\""));
    QDirIterator fontes(CaminhoNoCheckout(QStringLiteral("src")),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (fontes.hasNext()) {
        const QString arquivo = fontes.next();
        if (arquivo.contains(QLatin1String("/tests/")))
            continue;
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto it = naFonte.globalMatch(texto); it.hasNext();)
            nomes.insert(NomeRelatorioPrograma(it.next().captured(1)));
    }
    // The print manager's layouts of kind 'J' are reports; the others (separation maps, drafts)
    // are drawn by their own code, whatever names them.
    const QRegularExpression naSemente(QStringLiteral("'(ov_[a-z0-9_]*[a-z0-9])',\\s*'([A-Z])'"));
    QSet<QString> desenhadosPorCodigo;
    QDirIterator sementes(CaminhoNoCheckout(QStringLiteral("db/seed")), {QStringLiteral("*.sql")},
                          QDir::Files);
    while (sementes.hasNext()) {
        QFile f(sementes.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto it = naSemente.globalMatch(texto); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            (m.captured(2) == QLatin1String("J") ? nomes : desenhadosPorCodigo)
                .insert(NomeRelatorioPrograma(m.captured(1)));
        }
    }
    nomes -= desenhadosPorCodigo;
    for (const QString &exemplo : ExemplosDeNome)
        nomes.remove(exemplo);
    QStringList lista(nomes.begin(), nomes.end());
    lista.sort();
    return lista;
}

// What a screen sends on the demo company for a year up to today: the company, the period, the
// first order, invoice, document, load and client of the demo rows, and "Todos" elsewhere.
QStringList ParametrosDemo()
{
    const QDate hoje = QDate::currentDate();
    const QString inicio = QDate(hoje.year() - 1, 1, 1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    const auto primeiro = [](const char *sql) {
        auto q = AbreConsultaSQL(QString::fromLatin1(sql));
        return q->Eof() || q->Fields(0).IsNull() ? QStringLiteral("0") : q->Fields(0).AsString();
    };
    return {
        QStringLiteral("P_EMP=1"),
        QStringLiteral("P_EMPRESA=1"),
        QStringLiteral("P_USU=2"),
        QStringLiteral("P_DTINI=") + inicio,
        QStringLiteral("P_DTFIM=") + fim,
        QStringLiteral("P_DTDE=") + inicio,
        QStringLiteral("P_DTATE=") + fim,
        QStringLiteral("P_ANO=") + QString::number(hoje.year()),
        QStringLiteral("P_DATAINI=") + inicio,
        QStringLiteral("P_DATAFIM=") + fim,
        QStringLiteral("P_DT=") + fim,
        QStringLiteral("P_MES=") + hoje.toString(QStringLiteral("MM/yyyy")),
        QStringLiteral("P_PVCOD=") + primeiro("select min(pvcod) from pv where pvempparcod = 1"),
        QStringLiteral("P_NFCOD=") +
            primeiro("select min(nfcod) from nf where nfempparcod = 1 and nfcod > 0"),
        QStringLiteral("P_CARCOD=") + primeiro("select min(carcod) from car"),
        QStringLiteral("P_CLICOD=") + primeiro("select min(cliparcod) from cli"),
        QStringLiteral("P_LP=") + primeiro("select min(lpcod) from lp"),
        QStringLiteral("P_FACOD=") + primeiro("select min(facod) from fa"),
        QStringLiteral("P_FOLHACOD=") + primeiro("select min(folhacod) from folha"),
    };
}

// What the screens that print one document send besides: the first such document of the demo.
QHash<QString, QStringList> ParametrosDocumentoDemo()
{
    const auto primeiro = [](const char *sql) {
        auto q = AbreConsultaSQL(QString::fromLatin1(sql));
        return q->Eof() || q->Fields(0).IsNull() ? QStringLiteral("0") : q->Fields(0).AsString();
    };
    const QString entrada =
        primeiro("select min(nf.nfcod) from nf join opnf on opnf.opnfcod = nf.nfopnfcod where "
                 "nf.nfcod > 0 and opnf.opnfnat = 'E'");
    return {
        {QStringLiteral("ov_promissoria"),
         {QStringLiteral("P_STA=E"),
          QStringLiteral("P_CODIGO=") +
              primeiro("select min(doccod) from doc where doctipo in ('CRC', 'CRO') and "
                       "docsta not in ('RN', 'EX', 'BA')")}},
        {QStringLiteral("ov_carta_protesto"),
         {QStringLiteral("P_DOCCOD=") +
          primeiro("select min(doccod) from doc where docprotestodt is not null")}},
        {QStringLiteral("ov_ficha_cliente"),
         {QStringLiteral("P_PARCOD=") + primeiro("select min(cliparcod) from cli")}},
        {QStringLiteral("ov_ocorrencia_portaria_duplo"),
         {QStringLiteral("P_OCORRCOD=") + primeiro("select min(portocorrcod) from portariaocorr")}},
        {QStringLiteral("ov_sugestao_preco"), {QStringLiteral("P_NFCOD=") + entrada}},
        {QStringLiteral("ov_levantamento_st"), {QStringLiteral("P_NFCOD=") + entrada}},
        {QStringLiteral("ov_proposta_importacao"),
         {QStringLiteral("P_PICOD=") + primeiro("select min(picod) from pi")}},
    };
}

// The demo user in the demo company, the reports registered as start-up registers them.
using PercursoRelatoriosTest = percurso_demo::PercursoDemoTest;

TEST_F(PercursoRelatoriosTest, CadaRelatorioSolicitadoEDesenhadoPeloPrograma)
{
    const QStringList nomes = RelatoriosSolicitados();
    ASSERT_GT(nomes.size(), 100);
    const QStringList parametros = ParametrosDemo();
    const QHash<QString, QStringList> documentos = ParametrosDocumentoDemo();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());

    QStringList semRegistro;
    QStringList falhas;
    int desenhados = 0;
    for (const QString &nome : nomes) {
        const auto relatorio = RelatorioJasperRegistrado(nome);
        if (!relatorio) {
            semRegistro << nome;
            continue;
        }
        const QString pdf = pasta.filePath(nome + QStringLiteral(".pdf"));
        try {
            QStringList pedido = parametros;
            for (const QString &extra : documentos.value(nome)) {
                const QString chave = extra.section(u'=', 0, 0) + u'=';
                pedido.erase(std::remove_if(pedido.begin(), pedido.end(),
                                            [&](const QString &p) { return p.startsWith(chave); }),
                             pedido.end());
                pedido << extra;
            }
            relatorio->Documento(TParametrosRelatorio(nome, pedido)).SaveToPdf(pdf);
        } catch (const Exception &e) {
            if (!RecusamNoDemo.contains(nome))
                falhas << nome + QStringLiteral(": ") + e.Message();
            continue;
        } catch (const std::exception &e) {
            falhas << nome + QStringLiteral(": ") + QString::fromUtf8(e.what());
            continue;
        }
        if (PdfProbe::PageCount(pdf) < 1 || PdfProbe::Text(pdf).trimmed().isEmpty())
            falhas << nome + QStringLiteral(": PDF sem texto");
        else
            ++desenhados;
    }
    std::printf("percurso de relatórios: %d nomes, %d desenhados\n", int(nomes.size()), desenhados);
    EXPECT_TRUE(semRegistro.isEmpty()) << "sem registro (iriam ao visualizador externo): "
                                       << semRegistro.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QStringLiteral("\n")).toStdString();
}

} // namespace
