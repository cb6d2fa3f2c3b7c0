#pragma once

// What the supplier-XML capture benches share: the supplier's note of `itens` items written by
// our writer (signed, wrapped with its protocol) and a statement recorded for the floor's
// pipeline.
#include "PipelineBench.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "platform/db/PgLink.h"
#include "receiving/tests/NotaFornecedorTeste.h"
#include "testsupport/TestPki.h"

#include <QTemporaryDir>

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
