#pragma once

// What the supplier-XML capture benches share: the supplier's note of `itens` items written by
// our writer (signed, wrapped with its protocol), the look-ups a capture sends recorded for the
// floor's pipeline, and the floor's read of the file.
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"
#include "receiving/tests/NotaFornecedorTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// Items coded `prefixo` + 20001, 20002 …, CST 00, CFOP 5102, from the second test CNPJ to the
// first.
inline QString EscreveNotaBench(const QTemporaryDir &pasta, int itens, const QString &prefixo)
{
    return EscreveNotaFornecedor(
        pasta.filePath(QStringLiteral("nota.xml")), QString::fromLatin1(TTestPki::CnpjOutraRaiz),
        QString::fromLatin1(TTestPki::Cnpj), [&](TNFe &n) {
            PrepararNFeRegimeNormal(n, itens);
            for (int i = 0; i < itens; ++i)
                n.det.Items(i)->prod.cProd = prefixo + QString::number(20001 + i);
        });
}

// What a statement sent: its text and its parameters as libpq took them.
inline TEnvio EnvioGravado(const QByteArray &sql, const TPgParams &p)
{
    TEnvio e;
    e.sql = sql;
    for (int i = 0; i < p.Count(); ++i) {
        const char *v = p.Values()[i];
        e.valores << (v ? QByteArray(v, p.Lengths()[i]) : QByteArray());
        e.nulos.push_back(v == nullptr);
        e.tipos.push_back(p.Types()[i]);
        e.formatos.push_back(p.Formats()[i]);
    }
    return e;
}

// The floor of a capture: the same file read by the NF-e component (TNotasFiscais::LoadFromFile)
// and validated against the official schema (ValidarSchemaXml of its text against
// procNFe_v4.00.xsd), plus the look-ups the capture sent, recorded from one capture and sent by
// bare libpq in one pipeline.
class TPisoCaptura
{
public:
    TPisoCaptura(QString arquivo, PGconn *conn)
        : arquivo_(std::move(arquivo))
        , xsd_(PastaSchemasNFeTeste() + QStringLiteral("/procNFe_v4.00.xsd"))
        , conn_(conn)
    {
    }

    // Records the selects the program sends until Para (those of one capture).
    void Grava()
    {
        SetStatementTrace([this](const TDatabase &, const QByteArray &sql, const TPgParams &p) {
            if (sql.trimmed().toLower().startsWith("select"))
                consultas_.push_back(EnvioGravado(sql, p));
        });
    }
    static void Para() { SetStatementTrace({}); }

    // One round of the floor (the caller times it).
    void Rodada() const
    {
        TFisNFe leitor;
        leitor.Configuracoes().Geral().SetSSLLib(TSSLLib::libOpenSSL);
        EXPECT_TRUE(leitor.NotasFiscais().LoadFromFile(arquivo_, false));
        QFile arq(arquivo_);
        EXPECT_TRUE(arq.open(QIODevice::ReadOnly));
        QString erro;
        EXPECT_TRUE(leitor.SSL().ValidarSchemaXml(QString::fromUtf8(arq.readAll()), xsd_, erro))
            << erro.toStdString();
        std::vector<PGresult *> respostas = PipelineRespostas(conn_, consultas_);
        LimpaRespostas(respostas);
    }

    size_t Consultas() const { return consultas_.size(); }

    // With ORVALEK_BENCH_STATEMENTS set, lists the recorded look-ups by count.
    void ListaConsultas() const
    {
        if (!std::getenv("ORVALEK_BENCH_STATEMENTS"))
            return;
        std::map<QByteArray, int> comandos;
        for (const TEnvio &e : consultas_)
            ++comandos[e.sql.left(160)];
        for (const auto &[sql, n] : comandos)
            std::printf("%5d  %s\n", n, sql.constData());
    }

private:
    QString arquivo_, xsd_;
    PGconn *conn_;
    std::vector<TEnvio> consultas_;
};

// The rounds of a capture against its floor and their figures. Round 0 warms up: the capture
// alone, recording what the floor sends; then both sides, the capture first in even rounds.
class TRodadasCaptura
{
public:
    template <class C, class P> static void Alterna(int r, const C &captura, const P &piso)
    {
        if (r == 0) {
            captura();
        } else if (r % 2 == 0) {
            captura();
            piso();
        } else {
            piso();
            captura();
        }
    }

    // A round's times (printed; the warm-up's left out).
    void Registra(int r, double ms, double msPiso)
    {
        if (r == 0)
            return;
        captura_.push_back(ms);
        piso_.push_back(msPiso);
        razoes_.push_back(ms / msPiso);
        std::printf("round %d: capture %.1f ms, floor %.1f ms, %.2fx\n", r, ms, msPiso,
                    razoes_.back());
    }

    double Captura() const { return Mediana(captura_); }
    double Piso() const { return Mediana(piso_); }
    double RazaoMediana() const { return Mediana(razoes_); }
    double RazaoMenor() const { return *std::min_element(razoes_.begin(), razoes_.end()); }
    double RazaoMaior() const { return *std::max_element(razoes_.begin(), razoes_.end()); }

private:
    std::vector<double> captura_, piso_, razoes_;
};
